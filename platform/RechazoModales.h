// RechazoModales: while the system ends the program (logout, shutdown, the terminal closed,
// Ctrl+C) no window waits for a user. From its creation until it goes, each modal window is
// turned down as its Cancel does:
//   a dialog         reject(), what its Cancel button and its Escape key do (the settings dialog
//                    then puts back the values of its opening; a progress window stops its job and
//                    goes once the job has returned);
//   a message box    its Escape button (No for a question, OK for a message); one without an
//                    Escape button is rejected all the same;
//   another window   close().
// A message box's text (not a question's) goes to standard error, since nobody gets to read it on
// the screen: a save that fails at that moment says why there.
//
// Modal windows nest: the one on top runs its loop inside the code of the one under it (a colour
// picker inside the settings dialog). The one on top is turned down first, and the one under it
// only once the code the top one returned to has run (the colour it gives back is taken before
// the settings dialog's Cancel puts back the colours of its opening), never while that code has
// not returned. A modal window that opens later (a save's message as the window closes) is turned
// down as soon as its loop runs.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class RechazoModales : public QObject {
public:
    // Starts turning windows down: the modal window now on top at once, the others in turn.
    explicit RechazoModales(QObject* padre);

    // Turns down the modal window on top, unless it was on the screen when another was turned
    // down whose loop is still on the stack (it lies under that one, or is that one, going once
    // its job has returned). Also run each time the event loop is about to wait.
    void Ronda();

private:
    // The loop level at which a window was last turned down and the modal windows on the screen
    // then, that one among them: those wait until the loop level is lower.
    int nivelRechazo_ = -1;
    QList<QPointer<QWidget>> esperan_;
};
