// Driving modal windows from a test. A modal window runs its own event loop until it closes, so
// the test plans what happens inside it beforehand:
//   CMessageBoxWatcher answers every message box while it lives and keeps its text;
//   CModalScript runs steps one after the other, each once its condition holds (for example,
//   once a certain modal window is up), also inside the nested loops that earlier steps open.
// A script that does not get through in time fails the test and closes the modal windows, so a
// broken dialog does not hang the test run.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

class CMessageBoxWatcher {
public:
    CMessageBoxWatcher()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

    // The buttons to press, by their text ("是(&Y)", "否(&N)", "确定"), in the order the boxes
    // come. Without an answer the box's first button is pressed.
    void Answer(const QString& buttonText) { m_answers.push_back(buttonText); }

    std::vector<QString> texts;                // the boxes' texts, in order
    std::function<void(QMessageBox*)> onShown; // called while a box is up, before it is answered

private:
    void Poll()
    {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox || !pBox->isVisible() || pBox->property("answered").toBool())
            return;
        pBox->setProperty("answered", true);
        texts.push_back(pBox->text());
        if (onShown)
            onShown(pBox);
        QAbstractButton* pPress = pBox->buttons().isEmpty() ? nullptr : pBox->buttons().first();
        if (!m_answers.empty()) {
            const QString answer = m_answers.front();
            m_answers.pop_front();
            for (QAbstractButton* pButton : pBox->buttons())
                if (pButton->text() == answer)
                    pPress = pButton;
        }
        // Pressed from the box's own loop, after this tick.
        QTimer::singleShot(0, pBox, [pPress] {
            if (pPress)
                pPress->click();
        });
    }

    QTimer m_timer;
    std::deque<QString> m_answers;
};

class CModalScript {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> action;
    };

    ~CModalScript() { *m_pAlive = false; }

    // A step that runs once ready() holds.
    CModalScript& Then(std::function<bool()> ready, std::function<void()> action)
    {
        m_steps.push_back({std::move(ready), std::move(action)});
        return *this;
    }
    // A step that runs once a visible modal window of type W is the active one.
    template <typename W>
    CModalScript& When(std::function<void(W*)> action)
    {
        return Then(
            [] {
                auto* pWindow = dynamic_cast<W*>(QApplication::activeModalWidget());
                return pWindow && pWindow->isVisible();
            },
            [action] { action(dynamic_cast<W*>(QApplication::activeModalWidget())); });
    }

    // Starts the script; the modal window it acts on is opened by the caller afterwards.
    void Start(int nTimeoutMs = 20000)
    {
        m_clock.start();
        m_nTimeoutMs = nTimeoutMs;
        Schedule(0);
    }
    bool Finished() const { return m_nDone == m_steps.size(); }
    std::size_t StepsDone() const { return m_nDone; }

private:
    void Schedule(std::size_t i)
    {
        std::shared_ptr<bool> alive = m_pAlive;
        QTimer::singleShot(2, [this, i, alive] {
            if (*alive)
                Poll(i);
        });
    }
    void Poll(std::size_t i)
    {
        if (i >= m_steps.size())
            return;
        if (m_clock.elapsed() > m_nTimeoutMs) {
            ADD_FAILURE() << "modal script stuck before step " << i;
            CloseModals();
            return;
        }
        if (!m_steps[i].ready()) {
            Schedule(i);
            return;
        }
        // The next step is looked for already, since this one may open a modal window that runs
        // its own loop until a later step closes it.
        m_nDone = i + 1;
        Schedule(i + 1);
        m_steps[i].action();
    }
    static void CloseModals()
    {
        std::shared_ptr<int> tries = std::make_shared<int>(0);
        auto* pTimer = new QTimer;
        pTimer->setInterval(20);
        QObject::connect(pTimer, &QTimer::timeout, [pTimer, tries] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->reject();
            if (!pModal || ++*tries > 200)
                pTimer->deleteLater();
        });
        pTimer->start();
    }

    std::vector<Step> m_steps;
    std::size_t m_nDone = 0;
    QElapsedTimer m_clock;
    int m_nTimeoutMs = 20000;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
