#pragma once

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace selvaro {

// Message box styles and answers.
inline constexpr int MsgStyleOk = 0;       // button OK
inline constexpr int MsgStyleOkCancel = 1; // buttons OK and Cancel
inline constexpr int MsgStyleNewCancel = 2; // buttons 新建 (answers OK) and 取消
inline constexpr int MsgAnswerOk = 1;
inline constexpr int MsgAnswerCancel = 2;

inline constexpr char MessageCaption[] = "Selvaro";

// Every message to the operator goes through this seam: a modal box captioned
// "Selvaro", without an icon. Show returns MsgAnswerOk when OK was pressed and
// MsgAnswerCancel otherwise (Cancel, Escape or the close box).
class MessageBox
{
public:
    virtual ~MessageBox() = default;
    virtual int Show(QWidget* parent, const QString& text, int style) = 0;
};

// The box the operator sees, built but not yet shown.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const QString& text, int style);

class DialogMessageBox final : public MessageBox
{
public:
    int Show(QWidget* parent, const QString& text, int style) override;
};

} // namespace selvaro
