#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

#include <chrono>

class QWidget;

namespace selvaro {

class CatalogConnection;
class CatalogHistory;
class ListSelection;
struct SelectionMemory;
class MainMenus;
class MovieSearch;
class WorkGate;

// What a part of the window (the transfers, the batch edits, the scan, the
// safety net) may use of it. Each part owns what it needs besides; the
// window keeps the first system's controls and procedures.
class CatalogWindow
{
public:
    virtual ~CatalogWindow() = default;

    // The window the part's dialogs and jobs belong to.
    virtual QWidget& Widget() = 0;
    virtual const QString& ProgramFolder() const = 0;
    virtual bool ReadOnly() const = 0;
    virtual std::chrono::milliseconds CatalogBusyTimeout() const = 0;
    virtual const QString& MountTable() const = 0;
    // The window's open catalog.
    virtual CatalogConnection& Catalog() = 0;
    virtual MainMenus& Menus() const = 0;
    virtual MovieSearch& Search() const = 0;
    virtual WorkGate& Work() const = 0;
    virtual CatalogHistory& History() const = 0;
    // The movies chosen in the list.
    virtual ListSelection& Selection() const = 0;
    // The types the type box offers, in its order.
    virtual QStringList TypeChoices() const = 0;

    virtual int MsgBox(const QString& text, int style) = 0;
    virtual void ReportFailure(const Failure& failure) = 0;
    virtual bool Check(const Status& status) = 0;
    // True (the operator told why) when another operation holds the catalog.
    virtual bool RefuseWhileBusy(const QString& wanted) = 0;
    // Before a change of many movies: a backup; false when the change must
    // not go on.
    virtual bool BackUpBeforeChange(bool always) = 0;
    // The catalog opened and listed anew after a change; its failure told.
    virtual void Reopen() = 0;
    // The same, the chosen movies chosen again where the new list shows them.
    virtual void RefreshKeepingSelection(const SelectionMemory& memory) = 0;
    // The entry boxes made ready for a new movie, as after a delete.
    virtual void ClearEntryForNew() = 0;
};

} // namespace selvaro
