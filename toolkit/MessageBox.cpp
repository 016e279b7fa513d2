/*
 * Builds the operator's message boxes with QMessageBox: plain text, no icon, application-modal,
 * with renamed buttons for the new/cancel style. Show runs one and maps its result to the two
 * answers.
 */
#include "toolkit/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace selvaro {

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const QString& text, int style)
{
    const bool withCancel = style == MsgStyleOkCancel || style == MsgStyleNewCancel;
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::NoIcon, QString::fromUtf8(MessageCaption), text,
        withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, parent);
    // Titles and paths are shown as typed, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    box->setDefaultButton(QMessageBox::Ok);
    if (style == MsgStyleNewCancel) {
        box->button(QMessageBox::Ok)->setText(QStringLiteral("新建"));
        box->button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    }
    // Escape presses Cancel where there is one, otherwise OK.
    box->setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    return box;
}

int DialogMessageBox::Show(QWidget* parent, const QString& text, int style)
{
    const auto box = BuildMessageBox(parent, text, style);
    // Any other result than Ok, closing the box included, answers Cancel.
    return box->exec() == QMessageBox::Ok ? MsgAnswerOk : MsgAnswerCancel;
}

} // namespace selvaro
