#pragma once
// Answers the modal windows a test provokes: records each one and runs the next
// scripted action on it. A watchdog closes whatever is left and fails the test
// instead of letting it hang.
#include "g_err_dl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct seen_modal {
    std::string cls;   // "QMessageBox", "dlg_error_ex", "QFileDialog", ...
    std::string title; // window title
    std::string text;  // the box text, or the error dialog's text
    std::vector<std::string> buttons; // button texts without '&'
    bool on_gui_thread = true;
};

class modal_answerer {
public:
    // An action gets the modal window and closes it somehow.
    using action = std::function<void(QWidget*)>;

    explicit modal_answerer(int watchdog_ms = 10000)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(20);
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "a modal window was left unanswered";
            while (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->done(0);
                else
                    w->close();
                QApplication::processEvents();
            }
        });
        watchdog.start(watchdog_ms);
    }
    ~modal_answerer()
    {
        timer.stop();
        watchdog.stop();
    }

    modal_answerer& then(action a)
    {
        script.push_back(std::move(a));
        return *this;
    }
    // Clicks the button whose text (without '&') or object name is name.
    modal_answerer& click(const std::string& name)
    {
        return then([name](QWidget* w) { EXPECT_TRUE(click_button(w, name)) << "no button " << name; });
    }

    // Processes events until n modal windows were answered; false on timeout.
    bool wait_for(size_t n, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return seen.size() >= n; }, ms);
    }

    std::vector<seen_modal> seen;

    static bool click_button(QWidget* w, const std::string& name)
    {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (plain(b->text()) == name || b->objectName().toStdString() == name)
                return b->click(), true;
        return false;
    }

private:
    static std::string plain(QString s) { return s.remove('&').toStdString(); }

    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || script.empty())
            return;
        for (const QPointer<QWidget>& h : handled)
            if (h == w)
                return;
        seen_modal s;
        s.cls = w->metaObject()->className();
        if (s.cls == "QDialog" && !w->objectName().isEmpty())
            s.cls = w->objectName().toStdString();
        s.title = w->windowTitle().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(w))
            s.text = box->text().toStdString();
        else if (auto* label = w->findChild<QLabel*>(QString::number(dlg_error_ex<0>::IDC_TEXT)))
            s.text = label->text().toStdString();
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible())
                s.buttons.push_back(plain(b->text()));
        s.on_gui_thread = w->thread() == QApplication::instance()->thread();
        seen.push_back(s);
        handled.emplace_back(w);
        action a = std::move(script.front());
        script.pop_front();
        // Run it outside this timer's slot: an action may open another modal window,
        // whose loop must still see this timer fire.
        QTimer::singleShot(0, w, [a, w] { a(w); });
    }

    std::deque<action> script;
    std::vector<QPointer<QWidget>> handled;
    QTimer timer;
    QTimer watchdog;
};
