#pragma once

#include <QString>

namespace selvaro {

// The clipboard, read only.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // The clipboard's plain text; empty when it holds none.
    virtual QString GetText() const = 0;
};

class SystemClipboard final : public Clipboard
{
public:
    QString GetText() const override;
};

} // namespace selvaro
