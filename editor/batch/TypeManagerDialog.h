#pragma once

#include "editor/batch/BatchDialogs.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTableWidget;

namespace selvaro {

// 工具 → 类型管理…: the catalog's types with the number of movies of each; a
// type chosen in the table is renamed to the name typed below it (the name
// of another type merges the two). 改名 checks the name first: what is wrong
// is told through `tell` and the dialog stays.
class TypeManagerDialog final : public QDialog
{
    Q_OBJECT
public:
    TypeManagerDialog(const std::vector<TypeCount>& types, std::function<void(const QString&)> tell,
                      QWidget* parent = nullptr);

    // The rename asked for once the dialog is accepted.
    std::optional<TypeRename> Rename() const;

    QTableWidget& Table() const { return *m_table; }
    QLineEdit& NewNameBox() const { return *m_newName; }

    void accept() override;

private:
    std::vector<TypeCount> m_types;
    std::function<void(const QString&)> m_tell;
    QTableWidget* m_table;
    QLineEdit* m_newName;
};

} // namespace selvaro
