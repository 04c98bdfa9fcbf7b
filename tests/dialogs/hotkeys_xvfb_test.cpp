// Hotkeys another X client holds, with the program's real X11 hotkeys on a private Xvfb: another
// client has grabbed F9 before the capture wizard opens. The server refuses F9 to the pages, which
// keep its line, marked, and say where the keys are changed; every other key works as ever, and F9
// still goes to the client that holds it. Once that client lets go, the next page registers F9
// and reads as ever.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

// Ours first: Xlib's macros would break Qt's headers.
#include "dialogrig.h"
#include "framework/uilanguage.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "x11testing.h"

namespace {

// Another program: a connection of its own that grabs F9 on the root window, as a program with a
// global shortcut does.
class CF9Holder {
public:
    CF9Holder() : m_f9(XKeysymToKeycode(m_client.d, XK_F9))
    {
        XGrabKey(m_client.d, m_f9, 0, m_client.Root(), False, GrabModeAsync, GrabModeAsync);
        XSync(m_client.d, False);
    }
    ~CF9Holder() { Release(); }
    void Release()
    {
        if (!m_bHolding)
            return;
        XUngrabKey(m_client.d, m_f9, 0, m_client.Root());
        XSync(m_client.d, False);
        m_bHolding = false;
    }
    // The F9 presses that reached this program so far.
    int TakePresses()
    {
        XSync(m_client.d, False);
        int n = 0;
        XEvent event;
        while (XCheckTypedEvent(m_client.d, KeyPress, &event))
            n += event.xkey.keycode == m_f9 ? 1 : 0;
        return n;
    }

private:
    x11test::Client m_client;
    KeyCode m_f9;
    bool m_bHolding = true;
};

QString StartText()
{
    CStartDlg* pPage = ActivePage<CStartDlg>();
    return pPage ? pPage->GetDlgItemText(IDC_START_TEXT) : QString();
}

bool StartPageReady()
{
    return SheetOn<CStartDlg>() && StartText() != Tr::tr(kStartWaitingText);
}

void Shot(const std::string& name)
{
    x11test::Run({"import", "-window", "root", std::string(TILMAK_HOTKEY_SCREENS_DIR) + "/" + name + ".png"});
}

const QString kF9Line = QStringLiteral("F9 : 自动截屏+拖曳 开启");
const QString kCtrlRightLine = QStringLiteral("Ctrl + Right : 向地图右侧拖曳1屏");

} // namespace

TEST(HotkeysAnotherClientHolds, AreMarkedOnTheWizardPagesWhileTheOtherKeysWork)
{
    QDir().mkpath(QStringLiteral(TILMAK_HOTKEY_SCREENS_DIR));
    CF9Holder holder;
    X11Diagnosis diag;
    std::unique_ptr<CX11HotKeyService> service = CX11HotKeyService::Create(&diag);
    ASSERT_TRUE(service) << GetX11ProblemText(diag);
    CQtSocketPump pump(*service);

    CaptureDialogRig rig;
    rig.app.SetHotKeyService(service.get());
    rig.doc.SetRegion(kMapWindow);
    rig.doc.SetMapTotal(MapAxis::Height, 2000);
    const QString heading = QStringLiteral("\n\n可使用的快捷键（标 * 的未能注册，可在 抓图 > 选项 中更改）：");

    CModalScript script;
    script.Then(SheetOn<CRegionDlg>, [] { ActiveSheet()->PressButton(PSBTN_NEXT); });
    script.Then(SheetOn<CWidthDlg>, [&] {
        CMapSizeDlg* pPage = ActivePage<CMapSizeDlg>();
        EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_AUTOSTART).toStdString(),
                  (QStringLiteral("* ") + kF9Line).toStdString());
        EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_RIGHT).toStdString(), kCtrlRightLine.toStdString());
        EXPECT_TRUE(pPage->GetDlgItemText(IDC_MAPSIZE_INSTRUCTION).endsWith(heading));
        Shot("width-page-f9-held");
        // A key the page holds measures; F9 goes to the program that holds it.
        x11test::Xdotool({"key", "ctrl+Right"});
        // One step of the region less two margins, and the region itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.doc.GetMapWidth() == 640 + 800; }, 5000)) << rig.doc.GetMapWidth();
        x11test::Xdotool({"key", "F9"});
        EXPECT_TRUE(x11test::WaitFor([&] { return holder.TakePresses() == 1; }));
        ActiveSheet()->PressButton(PSBTN_NEXT);
    });
    script.Then(SheetOn<CHeightDlg>, [&] {
        CMapSizeDlg* pPage = ActivePage<CMapSizeDlg>();
        EXPECT_EQ(pPage->GetDlgItemText(IDC_HOTKEY_AUTOSTART).toStdString(),
                  (QStringLiteral("* ") + kF9Line).toStdString());
        EXPECT_TRUE(pPage->GetDlgItemText(IDC_MAPSIZE_INSTRUCTION).endsWith(heading));
        ActiveSheet()->PressButton(PSBTN_NEXT);
    });
    script.Then(StartPageReady, [&] {
        const QString text = StartText();
        EXPECT_TRUE(text.contains(QStringLiteral("\n* ") + kF9Line + QStringLiteral("\nF10 : "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(Tr::tr(kRefusedHotKeysNote))) << text.toStdString();
        Shot("start-page-f9-held");
        ActiveSheet()->GetButton(PSBTN_CANCEL)->click();
    });
    script.Start();
    RunCaptureWizard(rig.pView, rig.app);
    EXPECT_TRUE(script.Finished());

    // The other program lets go: the start page gets F9 and lists it plainly.
    holder.Release();
    CModalScript again;
    again.Then(StartPageReady, [&] {
        const QString text = StartText();
        EXPECT_TRUE(text.contains(QStringLiteral("\n") + kF9Line + QStringLiteral("\n"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("*"))) << text.toStdString();
        ActiveSheet()->GetButton(PSBTN_CANCEL)->click();
    });
    again.Start();
    RunStartSheet(rig.pView, rig.app);
    EXPECT_TRUE(again.Finished());
    rig.app.SetHotKeyService(nullptr);
}
