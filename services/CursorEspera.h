// The hourglass over the whole program for the life of a long step (a search, a scan, a cache
// cleaning, a horizon computed), taken away however the step ends.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class CursorEspera {
public:
    CursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QGuiApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};
