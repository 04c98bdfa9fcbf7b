// Command routing and the bars built from a command table: a command nobody answers is
// disabled; the first object on the route that answers decides; a disabled command does not
// run, from its menu item, its keys or its button; states follow the document when the event
// loop goes idle.
#include <memory>

#include <QAction>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "framework/cmdtarget.h"
#include "framework/commandbars.h"

namespace {

// Lets the event loop run until it has nothing to do and waits, as the program's loop does
// between the user's actions.
void GoIdle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

class Target : public CCmdTarget {
public:
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdateCommandUI;
};

} // namespace

TEST(CommandRouting, StateAndExecutionAlongTheRoute)
{
    Target first, second;
    std::vector<std::string> ran;
    bool bEnabled = false;
    // 1: nobody answers. 2: a command handler alone. 3: a state handler decides. 4: answered by
    // both, the first wins. 5: only the second answers. 6: a state handler without a command.
    first.OnCommand(2, [&] { ran.push_back("first 2"); });
    first.OnCommand(3, [&] { ran.push_back("first 3"); });
    first.OnUpdateCommandUI(3, [&](CCmdUI& ui) {
        ui.Enable(bEnabled);
        ui.SetCheck(bEnabled);
    });
    first.OnCommand(4, [&] { ran.push_back("first 4"); });
    second.OnCommand(4, [&] { ran.push_back("second 4"); });
    second.OnCommand(5, [&] { ran.push_back("second 5"); });
    first.OnUpdateCommandUI(6, [](CCmdUI& ui) { ui.Enable(true); });
    auto route = [&](int nID, CCmdUI* p) { return first.OnCmdMsg(nID, p) || second.OnCmdMsg(nID, p); };

    struct Case {
        int nID;
        bool bEnabled;
        int nCheck;
        bool bRuns;
    };
    const Case cases[] = {{1, false, -1, false}, {2, true, -1, true}, {3, false, 0, false},
                          {4, true, -1, true},   {5, true, -1, true}, {6, true, -1, false}};
    for (const Case& c : cases) {
        const CCmdUI state = QueryCommandState(route, c.nID);
        EXPECT_EQ(state.m_bEnabled, c.bEnabled) << c.nID;
        EXPECT_EQ(state.m_nCheck, c.nCheck) << c.nID;
        EXPECT_EQ(ExecuteCommand(route, c.nID), c.bRuns) << c.nID;
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"first 2", "first 4", "second 5"}));
    bEnabled = true;
    EXPECT_EQ(QueryCommandState(route, 3).m_nCheck, 1);
    EXPECT_TRUE(ExecuteCommand(route, 3));
    EXPECT_EQ(ran.back(), "first 3");
}

namespace {

constexpr CommandDef kTable[] = {
    {10, "文件(&F)", "新建(&N)\tCtrl+N", false, false, {"Ctrl+N", nullptr}, nullptr, "建立新文档", "新建"},
    {11, nullptr, nullptr, false, false, {"Ctrl+O", nullptr}, nullptr, "打开一个现有文档", "打开"},
    {12, "文件(&F)", "最近文件", true, true, {nullptr, nullptr}, nullptr, "打开该文档", nullptr},
    {20, "编辑(&E)", "剪切(&T)\tCtrl+X", false, false, {"Ctrl+X", "Shift+Del"}, nullptr, "剪切", "剪切"},
    {21, "编辑(&E)", "清除", true, false, {nullptr, nullptr}, nullptr, "清除所有内容", "清除"},
    {12 + 100, "文件(&F)", "退出(&X)", true, false, {nullptr, nullptr}, nullptr, "退出", "退出"},
};
constexpr int kButtons[] = {10, 0, 21, 20};

class BarsTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<QMainWindow>();
        target.OnCommand(10, [this] { ++newCount; });
        target.OnCommand(11, [this] { ++openCount; });
        target.OnCommand(21, [this] { ++clearCount; });
        target.OnUpdateCommandUI(21, [this](CCmdUI& ui) { ui.Enable(bHasMosaic); });
        target.OnCommand(112, [] {});
        bars = new CCommandBars(frame.get(), kTable, [this](int nID, CCmdUI* p) { return target.OnCmdMsg(nID, p); });
        toolbar = bars->CreateToolBar("工具栏", kButtons, QSize(16, 15));
        frame->addToolBar(toolbar);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    std::unique_ptr<QMainWindow> frame;
    Target target;
    CCommandBars* bars = nullptr;
    QToolBar* toolbar = nullptr;
    int newCount = 0, openCount = 0, clearCount = 0;
    bool bHasMosaic = false;
};

} // namespace

TEST_F(BarsTest, MenusFollowTheTableWithSeparatorsAndAccelerators)
{
    const QList<QAction*> menus = frame->menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), "文件(&F)");
    EXPECT_EQ(menus[1]->text(), "编辑(&E)");
    QStringList file;
    for (QAction* pItem : menus[0]->menu()->actions())
        file << (pItem->isSeparator() ? QStringLiteral("-") : pItem->text());
    EXPECT_EQ(file, (QStringList{"新建(&N)\tCtrl+N", "-", "最近文件", "-", "退出(&X)"}));

    EXPECT_EQ(bars->GetAction(20)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
    EXPECT_EQ(bars->GetAction(10)->statusTip(), "建立新文档");
    EXPECT_EQ(bars->GetAction(10)->toolTip(), "新建");
    EXPECT_FALSE(bars->GetAction(12)->isEnabled()) << "grayed before the first update";
    EXPECT_FALSE(bars->GetAction(11)->associatedObjects().isEmpty()) << "a command without a menu item keeps its keys";
}

TEST_F(BarsTest, ToolBarButtonsInOrderWithSeparators)
{
    QStringList buttons;
    for (QAction* pAction : toolbar->actions())
        buttons << (pAction->isSeparator() ? QStringLiteral("-") : pAction->toolTip());
    EXPECT_EQ(buttons, (QStringList{"新建", "-", "清除", "剪切"}));
    EXPECT_EQ(toolbar->iconSize(), QSize(16, 15));
}

TEST_F(BarsTest, StatesFollowTheRouteWhenIdleAndDisabledCommandsDoNotRun)
{
    GoIdle(); // the states are worked out
    EXPECT_TRUE(bars->GetAction(10)->isEnabled());
    EXPECT_FALSE(bars->GetAction(20)->isEnabled()) << "cut has no handler";
    EXPECT_FALSE(bars->GetAction(12)->isEnabled()) << "recent files have no handler";
    EXPECT_FALSE(bars->GetAction(21)->isEnabled());

    // Keys of an enabled command run it, also without a menu item; keys of a disabled one do not.
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(newCount, 1);
    EXPECT_EQ(openCount, 1);
    bars->GetAction(21)->trigger(); // a stale button pressed anyway
    EXPECT_EQ(clearCount, 0);

    bHasMosaic = true;
    GoIdle();
    EXPECT_TRUE(bars->GetAction(21)->isEnabled());
    auto* pButton = qobject_cast<QToolButton*>(toolbar->widgetForAction(bars->GetAction(21)));
    ASSERT_NE(pButton, nullptr);
    EXPECT_TRUE(pButton->isEnabled());
    QTest::mouseClick(pButton, Qt::LeftButton);
    EXPECT_EQ(clearCount, 1);

    // Disabled after the last update yet still shown enabled: Execute checks again.
    bHasMosaic = false;
    EXPECT_FALSE(bars->Execute(21));
    EXPECT_EQ(clearCount, 1);
    EXPECT_FALSE(bars->GetAction(21)->isEnabled());
}
