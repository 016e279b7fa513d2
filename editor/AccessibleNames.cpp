// What a screen reader says of each control of the window. The laid-out
// captions name the boxes beside them (a caption is its box's buddy); a
// control without a caption of its own gets a name, and one whose purpose the
// name does not make plain a description. Nothing on the screen changes: the
// texts, places and Tab order of the layout stay as they are, and the search
// field joins the Tab order after them.
#include "editor/Form_Server.h"
#include "editor/MainMenus.h"
#include "editor/MovieSearch.h"
#include "toolkit/Accessibility.h"
#include "toolkit/ComboBox.h"
#include "toolkit/FlexGrid.h"
#include "toolkit/PictureBox.h"
#include "toolkit/TextBox.h"
#include "toolkit/TextLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace selvaro {

void Form_Server::NameControls()
{
    PresentAsWindow(*this);
    MarkStatusLine(Label3());
    if (QWidget* corner = m_menus->Bar().cornerWidget(Qt::TopRightCorner))
        ExposeCornerWidget(*corner);

    Label1(1).setBuddy(&Text1(1));
    Label1(2).setBuddy(&Text1(2));
    Label2(0).setBuddy(&Combo1());
    Label2(1).setBuddy(&Text2(1).Widget());
    Label2(2).setBuddy(&Text2(2).Widget());
    Label2(3).setBuddy(&Text2(3).Widget());
    Label2(5).setBuddy(&Text2(0).Widget());
    Label2(6).setBuddy(&Text2(5).Widget());

    MSFlexGrid1().setAccessibleName(QStringLiteral("电影列表"));
    MSFlexGrid1().setAccessibleDescription(QStringLiteral("选中一部电影，它的内容就显示在右边"));
    // The date box stands beside the type box without a caption; the list's
    // column calls it so.
    Text2(4).Widget().setAccessibleName(QStringLiteral("收录日期"));
    Text2(0).Widget().setAccessibleDescription(QStringLiteral("电影文件的网络路径，多个文件用分号隔开"));
    Text2(3).Widget().setAccessibleDescription(QStringLiteral("图片文件的网络路径"));
    Image1().setAccessibleName(QStringLiteral("图片预览"));

    struct Named
    {
        QPushButton& button;
        const char* name;
        const char* description;
    };
    const Named buttons[] = {
        {Command1(1), "粘贴片名", "把剪贴板里的文字填入片名"},
        {Command1(2), "粘贴演员", "把剪贴板里的文字填入演员"},
        {Command1(5), "粘贴简介", "把剪贴板里的文字填入简介"},
        {Command1(3), "选择图片文件", "在图片网络路径的文件夹里选择图片文件，填入图片"},
        {Command1(0), "选择电影文件", "在电影文件网络路径的文件夹里选择电影文件，加到电影文件里"},
        {Command1(4), nullptr, "把今天的日期填入收录日期"},
        {Command2(), nullptr, "在图片预览里显示图片框所写的图片"},
        {Command3(0), nullptr, "清空右边的内容，开始添加一部新电影"},
        {Command3(1), nullptr, "把右边的内容保存到目录"},
        {Command3(3), nullptr, "从目录中删除列表里选中的电影"},
        {Command4(), nullptr, "重新读取电影目录和设置"},
    };
    for (const Named& control : buttons) {
        if (control.name != nullptr)
            control.button.setAccessibleName(QString::fromUtf8(control.name));
        control.button.setAccessibleDescription(QString::fromUtf8(control.description));
    }

    // The layout's Tab order ends at 刷新; the search field comes after it.
    QWidget::setTabOrder(&Command4(), &m_search->Field());
}

} // namespace selvaro
