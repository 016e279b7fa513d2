#pragma once

#include "catalog/MovieBatch.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace selvaro {

// 编辑 → 批量修改所选…: each field with its own "修改" box, so that only the
// checked fields change; actors and synopsis replaced or appended to; the
// picture folder replacing the folder of each picture path. A line under the
// fields says how many movies and which fields will change. OK checks the
// fields first: what is wrong is told through `tell` and the dialog stays.
class BatchEditDialog final : public QDialog
{
    Q_OBJECT
public:
    BatchEditDialog(const QStringList& types, qsizetype movies, std::function<void(const QString&)> tell,
                    QWidget* parent = nullptr);

    // The change as the dialog's fields and boxes now say.
    BatchEdit Edit() const;
    QString PreviewText() const;

    // The controls, for tests.
    QComboBox& TypeBox() const { return *m_type; }
    QLineEdit& ActorsBox() const { return *m_actors; }
    QComboBox& ActorsMode() const { return *m_actorsMode; }
    QLineEdit& DateBox() const { return *m_date; }
    QLineEdit& PictureFolderBox() const { return *m_pictureFolder; }
    QPlainTextEdit& SynopsisBox() const { return *m_synopsis; }
    QComboBox& SynopsisMode() const { return *m_synopsisMode; }
    QCheckBox& Chosen(int field) const { return *m_chosen[std::size_t(field)]; }
    QLabel& Preview() const { return *m_preview; }

    void accept() override;

    enum Field { TypeField, ActorsField, DateField, PictureField, SynopsisField, FieldCount };

private:
    void UpdatePreview();

    qsizetype m_movies;
    std::function<void(const QString&)> m_tell;
    QComboBox* m_type;
    QLineEdit* m_actors;
    QComboBox* m_actorsMode;
    QLineEdit* m_date;
    QLineEdit* m_pictureFolder;
    QPlainTextEdit* m_synopsis;
    QComboBox* m_synopsisMode;
    std::array<QCheckBox*, FieldCount> m_chosen{};
    QLabel* m_preview;
};

} // namespace selvaro
