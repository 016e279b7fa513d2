/*
 * Builds the batch-edit form as a grid of five fields, each with its own "修改" check box that
 * decides whether the field goes into the BatchEdit, plus replace-or-append boxes for actors and
 * synopsis. Typing into a field ticks its box, and each tick or mode change rebuilds the preview
 * line from Edit(), so the preview names exactly what OK would return. accept() runs
 * CheckBatchEdit on that same Edit() and keeps the dialog open on failure, passing the message to
 * the tell callback.
 */
#include "editor/batch/BatchEditDialog.h"

#include "editor/FailureMessage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace selvaro {

namespace {

// Index 0 is 替换 and index 1 is 追加; modeOf depends on this order.
QComboBox* modeBox(const QString& name, QWidget* parent)
{
    auto* mode = new QComboBox(parent);
    mode->addItem(QStringLiteral("替换"));
    mode->addItem(QStringLiteral("追加"));
    mode->setAccessibleName(name);
    return mode;
}

// Any index but 1, including -1 for an empty box, reads as Replace.
TextEdit modeOf(const QComboBox& mode)
{
    return mode.currentIndex() == 1 ? TextEdit::Append : TextEdit::Replace;
}

} // namespace

BatchEditDialog::BatchEditDialog(const QStringList& types, qsizetype movies,
                                 std::function<void(const QString&)> tell, QWidget* parent)
    : QDialog(parent), m_movies(movies), m_tell(std::move(tell)), m_type(new QComboBox(this)),
      m_actors(new QLineEdit(this)), m_actorsMode(modeBox(QStringLiteral("演员替换或追加"), this)),
      m_date(new QLineEdit(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), this)),
      m_pictureFolder(new QLineEdit(this)), m_synopsis(new QPlainTextEdit(this)),
      m_synopsisMode(modeBox(QStringLiteral("简介替换或追加"), this)), m_preview(new QLabel(this))
{
    setWindowTitle(QStringLiteral("批量修改所选的[%1]部电影").arg(movies));
    m_type->setEditable(true);
    m_type->addItems(types);
    // No type is shown at the start; with NoInsert a typed name is not added to the list, but
    // currentText still returns it.
    m_type->setCurrentIndex(-1);
    m_type->setInsertPolicy(QComboBox::NoInsert);
    m_actors->setPlaceholderText(QStringLiteral("追加时用“；”接在原来的演员后面"));
    m_date->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_pictureFolder->setPlaceholderText(QStringLiteral("例如 \\\\mediasrv\\pic（文件名不变）"));
    m_synopsis->setTabChangesFocus(true);
    // Room for four lines of text plus 12 pixels for the frame.
    m_synopsis->setFixedHeight(m_synopsis->fontMetrics().lineSpacing() * 4 + 12);

    auto* grid = new QGridLayout;
    // These arrays are indexed by the Field enum, so their order must match TypeField …
    // SynopsisField.
    const QString captions[FieldCount] = {QStringLiteral("类型(&T)："), QStringLiteral("演员(&A)："),
                                          QStringLiteral("日期(&D)："), QStringLiteral("图片文件夹(&P)："),
                                          QStringLiteral("简介(&S)：")};
    const QString names[FieldCount] = {QStringLiteral("类型"), QStringLiteral("演员"), QStringLiteral("日期"),
                                       QStringLiteral("图片文件夹"), QStringLiteral("简介")};
    QWidget* const fields[FieldCount] = {m_type, m_actors, m_date, m_pictureFolder, m_synopsis};
    // Only actors and synopsis have a mode box; a null entry leaves column 3 of that row empty.
    QWidget* const modes[FieldCount] = {nullptr, m_actorsMode, nullptr, nullptr, m_synopsisMode};
    for (int field = 0; field < FieldCount; ++field) {
        auto* caption = new QLabel(captions[field], this);
        caption->setBuddy(fields[field]);
        auto* chosen = new QCheckBox(QStringLiteral("修改"), this);
        chosen->setAccessibleName(QStringLiteral("修改") + names[field]);
        m_chosen[std::size_t(field)] = chosen;
        grid->addWidget(chosen, field, 0, Qt::AlignTop);
        grid->addWidget(caption, field, 1, Qt::AlignTop);
        grid->addWidget(fields[field], field, 2);
        if (modes[field])
            grid->addWidget(modes[field], field, 3, Qt::AlignTop);
        // Only ticking and unticking redraws the preview; typing reaches it by ticking the box,
        // and the preview lists field names, not values.
        connect(chosen, &QCheckBox::toggled, this, &BatchEditDialog::UpdatePreview);
    }
    grid->setColumnStretch(2, 1);
    // Typing into a field chooses it.
    const auto choose = [this](int field) { return [this, field] { m_chosen[std::size_t(field)]->setChecked(true); }; };
    connect(m_type, &QComboBox::editTextChanged, this, choose(TypeField));
    connect(m_actors, &QLineEdit::textEdited, this, choose(ActorsField));
    connect(m_date, &QLineEdit::textEdited, this, choose(DateField));
    connect(m_pictureFolder, &QLineEdit::textEdited, this, choose(PictureField));
    // textChanged also fires when the text is set without typing; the focus test makes only
    // changes while the box has focus tick it.
    connect(m_synopsis, &QPlainTextEdit::textChanged, this, [this] {
        if (m_synopsis->hasFocus())
            m_chosen[SynopsisField]->setChecked(true);
    });
    connect(m_actorsMode, &QComboBox::currentIndexChanged, this, &BatchEditDialog::UpdatePreview);
    connect(m_synopsisMode, &QComboBox::currentIndexChanged, this, &BatchEditDialog::UpdatePreview);

    m_preview->setAccessibleName(QStringLiteral("将要修改的内容"));
    m_preview->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("修改"));
    ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);
    // The first preview says no field is ticked yet.
    UpdatePreview();
    // Fixed width of 560, height just enough for the laid-out contents.
    resize(560, sizeHint().height());
}

BatchEdit BatchEditDialog::Edit() const
{
    BatchEdit edit;
    if (m_chosen[TypeField]->isChecked())
        edit.type = m_type->currentText();
    if (m_chosen[ActorsField]->isChecked()) {
        edit.actors = m_actors->text();
        edit.actorsEdit = modeOf(*m_actorsMode);
    }
    if (m_chosen[DateField]->isChecked())
        edit.date = m_date->text();
    if (m_chosen[PictureField]->isChecked())
        edit.pictureFolder = m_pictureFolder->text();
    if (m_chosen[SynopsisField]->isChecked()) {
        // The synopsis box writes its lines as the main window does.
        edit.synopsis = m_synopsis->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        edit.synopsisEdit = modeOf(*m_synopsisMode);
    }
    return edit;
}

QString BatchEditDialog::PreviewText() const
{
    // Built from Edit(), so an unticked field is never listed, while a ticked field with empty
    // text still is.
    const BatchEdit edit = Edit();
    QStringList fields;
    const auto named = [](const QString& name, TextEdit mode) {
        return mode == TextEdit::Append ? name + QStringLiteral("（追加）") : name;
    };
    if (edit.type)
        fields << QStringLiteral("类型");
    if (edit.actors)
        fields << named(QStringLiteral("演员"), edit.actorsEdit);
    if (edit.date)
        fields << QStringLiteral("日期");
    if (edit.pictureFolder)
        fields << QStringLiteral("图片文件夹");
    if (edit.synopsis)
        fields << named(QStringLiteral("简介"), edit.synopsisEdit);
    // E.g. 3 movies with type ticked and actors ticked in append mode gives "将修改[3]部电影的类型、演员（追加）".
    if (fields.isEmpty())
        return QStringLiteral("将修改[%1]部电影：还没有勾选要修改的项目").arg(m_movies);
    return QStringLiteral("将修改[%1]部电影的%2").arg(m_movies).arg(fields.join(QStringLiteral("、")));
}

void BatchEditDialog::UpdatePreview()
{
    m_preview->setText(PreviewText());
}

void BatchEditDialog::accept()
{
    // The same check the window runs again after the dialog; here a failure only tells the
    // operator and returns without closing.
    if (const Status checked = CheckBatchEdit(Edit()); !checked) {
        m_tell(FailureMessage(checked.failure()));
        return;
    }
    QDialog::accept();
}

} // namespace selvaro
