// The click handlers of the command buttons, the fill buttons and the picture
// preview.
#include "Form_Server.h"

namespace selvaro {

void Form_Server::Command3_Click(int Index)
{
    switch (Index) {
    case 0: // "添加": start a new entry
        break;
    case 1: // "确定修改": save the entry
        break;
    case 2: // "退出": closing the window ends the program, as the close box does
        close();
        break;
    case 3: // "删除该电影": delete the selected movie
        break;
    default:
        break;
    }
}

void Form_Server::Command1_Click(int Index)
{
    // 0 and 3 pick a file, 1, 2 and 5 paste, 4 writes today's date.
    Q_UNUSED(Index);
}

void Form_Server::Command2_Click()
{
    // "测试图片": show the picture named in Text2(3) in Image1.
}

} // namespace selvaro
