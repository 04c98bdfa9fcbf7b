// The options sheet on Qt's offscreen platform: its two pages, the shortcut editor's key capture
// fed with key events as X11 delivers them (keysym, modifiers held before the key, repeats as
// release and press pairs) and as Qt's own key codes, what OK writes to the settings file and what
// Cancel leaves alone, the parameters page's delay and colour depth, a failed save, and the
// bindings taking effect at the next size page or start page.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "dialogs/mapsizedlg.h"
#include "dialogs/optionssheet.h"
#include "dialogs/paramsdlg.h"
#include "dialogs/shortcutdlg.h"
#include "dialogs/startdlg.h"
#include "framework/propertysheet.h"
#include "platform/hotkeyservice.h"
#include "qtapplication.h"
#include "waitfor.h"

namespace {

// The application core with its settings file in a test folder.
class TestApp : public CTilmakAppCore {
public:
    explicit TestApp(std::string path) : m_path(std::move(path)) {}
    std::string GetSettingsPath() const override { return m_path; }

private:
    std::string m_path;
};

// Records what is registered, as the X11 hotkeys would grab it.
class RecordingHotKeys : public IHotKeyService {
public:
    int RegisterHotKey(int id, int modifiers, int vk) override
    {
        registered[id] = {modifiers, vk};
        return 1;
    }
    void UnregisterHotKey(int id) override { registered.erase(id); }
    void SetHandler(Handler) override {}

    std::map<int, std::pair<int, int>> registered; // id -> modifiers, vk
};

// Runs `script` once the next property sheet is up, inside its modal loop. A script that leaves
// the sheet open has it cancelled, and a sheet that never comes fails the test, so nothing hangs.
void WhenSheetUp(std::function<void(CPropertySheet&)> script)
{
    auto* pTimer = new QTimer;
    pTimer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, script, tries] {
        auto* pSheet = dynamic_cast<CPropertySheet*>(QApplication::activeModalWidget());
        if (!pSheet || !pSheet->isVisible() || !pSheet->GetActivePage() || !pSheet->isActiveWindow()) {
            if (++*tries > 1000) {
                ADD_FAILURE() << "no property sheet came up";
                pTimer->deleteLater();
                if (pSheet)
                    pSheet->PressButton(PSBTN_CANCEL);
                else if (QWidget* pModal = QApplication::activeModalWidget())
                    pModal->close();
            }
            return;
        }
        pTimer->stop();
        pTimer->deleteLater();
        script(*pSheet);
        if (pSheet->isVisible()) {
            ADD_FAILURE() << "the script left the sheet open";
            pSheet->PressButton(PSBTN_CANCEL);
        }
    });
    pTimer->start();
}

// Answers every message box while it lives and keeps their texts.
class MessageBoxes {
public:
    MessageBoxes()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox || !pBox->isVisible() || pBox->property("answered").toBool())
                return;
            pBox->setProperty("answered", true);
            texts.push_back(pBox->text());
            captions.push_back(pBox->windowTitle());
            pBox->buttons().first()->click();
        });
        m_timer.start();
    }
    std::vector<QString> texts;
    std::vector<QString> captions;

private:
    QTimer m_timer;
};

CShortCutDlg& ShortCutPage(CPropertySheet& sheet)
{
    return *dynamic_cast<CShortCutDlg*>(sheet.GetPage(0));
}

CParamsDlg& ParamsPage(CPropertySheet& sheet)
{
    return *dynamic_cast<CParamsDlg*>(sheet.GetPage(1));
}

QLineEdit* Edit(CPropertyPage& page, int nID)
{
    return qobject_cast<QLineEdit*>(page.GetDlgItem(nID));
}

// --- Keys as X11 delivers them ---

enum class Act { Down, Up, Repeat };

struct Stroke {
    Act act;
    Qt::Key key;
};

struct KeyInfo {
    Qt::Key key;
    unsigned long keysym;
    unsigned long shiftedKeysym; // with Shift held
    Qt::Key shiftedKey;          // Qt's key code with Shift held
    Qt::KeyboardModifier modifier;
    const char* text; // the character it types, unshifted and shifted
    const char* shiftedText;
};

constexpr KeyInfo kKeys[] = {
    {Qt::Key_Control, XK_Control_L, XK_Control_L, Qt::Key_Control, Qt::ControlModifier, "", ""},
    {Qt::Key_Shift, XK_Shift_L, XK_Shift_L, Qt::Key_Shift, Qt::ShiftModifier, "", ""},
    {Qt::Key_Alt, XK_Alt_L, XK_Meta_L, Qt::Key_Alt, Qt::AltModifier, "", ""},
    {Qt::Key_Right, XK_Right, XK_Right, Qt::Key_Right, Qt::NoModifier, "", ""},
    {Qt::Key_F5, XK_F5, XK_F5, Qt::Key_F5, Qt::NoModifier, "", ""},
    {Qt::Key_F12, XK_F12, XK_F12, Qt::Key_F12, Qt::NoModifier, "", ""},
    {Qt::Key_A, XK_a, XK_A, Qt::Key_A, Qt::NoModifier, "a", "A"},
    {Qt::Key_1, XK_1, XK_exclam, Qt::Key_Exclam, Qt::NoModifier, "1", "!"},
    {Qt::Key_Tab, XK_Tab, XK_ISO_Left_Tab, Qt::Key_Backtab, Qt::NoModifier, "\t", ""},
    {Qt::Key_Return, XK_Return, XK_Return, Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
    {Qt::Key_Escape, XK_Escape, XK_Escape, Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
    {Qt::Key_Backspace, XK_BackSpace, XK_BackSpace, Qt::Key_Backspace, Qt::NoModifier, "\b", "\b"},
    {Qt::Key_Space, XK_space, XK_space, Qt::Key_Space, Qt::NoModifier, " ", " "},
    // A key of a Russian layout: a keysym no key of ours has.
    {Qt::Key_unknown, XK_Cyrillic_ef, XK_Cyrillic_EF, Qt::Key_unknown, Qt::NoModifier, "ф", "Ф"},
};

const KeyInfo& Info(Qt::Key key)
{
    for (const KeyInfo& k : kKeys)
        if (k.key == key)
            return k;
    throw std::logic_error("key missing from kKeys");
}

// Sends key events to whatever has the keyboard focus, keeping the modifiers held the way X
// reports them: an event carries the state from before its key went down or came up.
class Keyboard {
public:
    explicit Keyboard(bool bNative) : m_bNative(bNative) {}

    void Play(const Stroke& s)
    {
        const KeyInfo& k = Info(s.key);
        switch (s.act) {
        case Act::Down:
            Send(QEvent::KeyPress, k, false);
            m_held |= k.modifier;
            break;
        case Act::Up:
            Send(QEvent::KeyRelease, k, false);
            m_held &= ~Qt::KeyboardModifiers(k.modifier);
            break;
        case Act::Repeat:
            Send(QEvent::KeyRelease, k, true);
            Send(QEvent::KeyPress, k, true);
            break;
        }
    }

private:
    void Send(QEvent::Type type, const KeyInfo& k, bool bRepeat)
    {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        const bool bShift = m_held.testFlag(Qt::ShiftModifier);
        const Qt::Key key = bShift ? k.shiftedKey : k.key;
        const quint32 keysym = m_bNative ? static_cast<quint32>(bShift ? k.shiftedKeysym : k.keysym) : 0;
        // Keys that type a character carry it while Ctrl and Alt are not held, as X's do.
        const QString text = m_held & (Qt::ControlModifier | Qt::AltModifier)
                                 ? QString()
                                 : QString::fromUtf8(bShift ? k.shiftedText : k.text);
        // Shortcuts get their chance first, as with a real key; one that takes the key ends it.
        if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(pFocus, 0, key, m_held, text, bRepeat))
            return;
        QKeyEvent event(type, key, m_held, m_bNative ? 38u : 0u, keysym, 0, text, bRepeat);
        QApplication::sendEvent(pFocus, &event);
    }

    bool m_bNative;
    Qt::KeyboardModifiers m_held;
};

// --- Files ---

const char kDefaultParams[] = "[Params]\ndelay=1.000000\nBPP=8\noverlap=0.200000\nsettle=1\n";

// The ShortCut section of a file written from these bindings, in id order.
std::string ShortCutSection(const std::vector<std::pair<int, int>>& bindings)
{
    static const char* const names[] = {"CAPDIR_RIGHT",   "CAPDIR_LEFT",   "CAPDIR_DOWN",   "CAPDIR_UP",
                                        "CAPDIR_RIGHT10", "CAPDIR_LEFT10", "CAPDIR_DOWN10", "CAPDIR_UP10",
                                        "AUTOSTART",      "AUTOSTOP",      "STEP",          "SNAP"};
    std::string s = "[ShortCut]\n";
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        s += std::string(names[i]) + "_MOD=" + std::to_string(bindings[i].first) + "\n";
        s += std::string(names[i]) + "_VK=" + std::to_string(bindings[i].second) + "\n";
    }
    return s;
}

const std::vector<std::pair<int, int>> kDefaultBindings = {
    {2, 39}, {2, 37}, {2, 40}, {2, 38}, {6, 39}, {6, 37}, {6, 40}, {6, 38}, {0, 120}, {0, 121}, {0, 122}, {0, 119},
};

QStringList Lines(const QByteArray& text)
{
    QStringList lines = QString::fromUtf8(text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("tilmak.ini");
        app = std::make_unique<TestApp>(path.toStdString());
        app->LoadSettings();
    }

    // Loads the settings from a file of this content, as the program starts.
    void StartWith(const std::string& content)
    {
        WriteFile(content);
        app->LoadSettings();
    }
    void WriteFile(const std::string& content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }
    QByteArray ReadFile() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Compares the file with the expected text line by line, so a failure names the line.
    void ExpectFile(const std::string& expected) const
    {
        ASSERT_TRUE(QFile::exists(path)) << "no settings file written";
        const QStringList actual = Lines(ReadFile());
        const QStringList wanted = Lines(QByteArray::fromStdString(expected));
        for (qsizetype i = 0; i < std::max(actual.size(), wanted.size()); ++i)
            EXPECT_EQ(actual.value(i).toStdString(), wanted.value(i).toStdString()) << "line " << i + 1;
    }

    void RunOptions(std::function<void(CPropertySheet&)> script)
    {
        WhenSheetUp(std::move(script));
        RunOptionsSheet(nullptr, *app);
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TestApp> app;
};

} // namespace

TEST_F(OptionsTest, ShortcutEditorFirstWithTwelveRowsThenParameters)
{
    StartWith("[ShortCut]\nSNAP_MOD=7\nSNAP_VK=65\nSTEP_MOD=0\nSTEP_VK=0\n");
    RunOptions([](CPropertySheet& sheet) {
        EXPECT_FALSE(sheet.IsWizard());
        ASSERT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(sheet.GetTabBar()->tabText(0), QStringLiteral("快捷键"));
        EXPECT_EQ(sheet.GetTabBar()->tabText(1), QStringLiteral("参数"));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);

        // Rows from top to bottom: label and edit ids, description, combination.
        struct Row {
            int nLabel, nEdit;
            const char* description;
            const char* text;
        };
        const Row rows[] = {
            {1020, 1028, "自动截屏+拖曳 开启", "F9"},
            {1021, 1029, "自动截屏+拖曳 关闭", "F10"},
            {1022, 1030, "截屏+拖曳", ""},
            {1023, 1031, "截屏", "Ctrl + Alt + Shift + A"},
            {1024, 1032, "向地图右侧拖曳1屏", "Ctrl + Right"},
            {1025, 1033, "向地图左侧拖曳1屏", "Ctrl + Left"},
            {1026, 1034, "向地图下方拖曳1屏", "Ctrl + Down"},
            {1027, 1035, "向地图上方拖曳1屏", "Ctrl + Up"},
            {1036, 1040, "向地图右侧拖曳1/10屏", "Ctrl + Shift + Right"},
            {1037, 1041, "向地图左侧拖曳1/10屏", "Ctrl + Shift + Left"},
            {1038, 1042, "向地图下方拖曳1/10屏", "Ctrl + Shift + Down"},
            {1039, 1043, "向地图上方拖曳1/10屏", "Ctrl + Shift + Up"},
        };
        CShortCutDlg& page = ShortCutPage(sheet);
        int lastTop = -1;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.nEdit);
            auto* pLabel = qobject_cast<QLabel*>(page.GetDlgItem(r.nLabel));
            QLineEdit* pEdit = Edit(page, r.nEdit);
            ASSERT_TRUE(pLabel && pEdit);
            EXPECT_EQ(pLabel->text(), QString::fromUtf8(r.description));
            EXPECT_EQ(pEdit->text(), QString::fromUtf8(r.text));
            EXPECT_LT(pLabel->geometry().right(), pEdit->geometry().left()) << "label left of its edit";
            EXPECT_GT(pEdit->geometry().top(), lastTop) << "rows from top to bottom";
            EXPECT_TRUE(pEdit->isVisible());
            lastTop = pEdit->geometry().top();
        }
        // The focus starts in the first row, which captures from then on.
        EXPECT_EQ(QApplication::focusWidget(), Edit(page, 1028));
        EXPECT_EQ(page.m_pCaptureEdit, Edit(page, 1028));
        EXPECT_EQ(page.m_pCaptureKey, page.GetWorkingBinding(1028));
        EXPECT_EQ(page.m_pCaptureKey, &page.m_hkAutoStart);
        // The parameters page is not created until its tab is chosen.
        EXPECT_FALSE(ParamsPage(sheet).IsCreated());

        sheet.GetTabBar()->setCurrentIndex(1);
        CParamsDlg& params = ParamsPage(sheet);
        ASSERT_TRUE(params.IsCreated());
        ASSERT_NE(params.m_cbBPP, nullptr);
        EXPECT_EQ(params.m_cbBPP, params.GetDlgItem(IDC_PARAMS_BPP));
        EXPECT_FALSE(params.m_cbBPP->isEditable());
        const std::pair<const char*, int> items[] = {
            {"1位(黑白)", 1}, {"4位(16色)", 4}, {"8位(256色)", 8}, {"24位(16M色)", 24}};
        ASSERT_EQ(params.m_cbBPP->count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(params.m_cbBPP->itemText(i), QString::fromUtf8(items[i].first));
            EXPECT_EQ(params.m_cbBPP->itemData(i).toInt(), items[i].second);
        }
        // The overlap: carried, holding 0, never seen nor reachable.
        QWidget* pOverlap = params.GetDlgItem(IDC_PARAMS_OVERLAP);
        ASSERT_NE(pOverlap, nullptr);
        EXPECT_FALSE(pOverlap->isVisible());
        EXPECT_FALSE(pOverlap->isEnabled());
        EXPECT_EQ(params.GetDlgItemText(IDC_PARAMS_OVERLAP), QStringLiteral("0"));
        int nOverlapLabels = 0;
        for (QWidget* pControl : params.GetControls()) {
            auto* pLabel = qobject_cast<QLabel*>(pControl);
            if (pLabel &&
                (pLabel->text() == QStringLiteral("相邻两幅截屏之间重叠") || pLabel->text() == QStringLiteral("%"))) {
                ++nOverlapLabels;
                EXPECT_TRUE(pLabel->isHidden() && !pLabel->isEnabled()) << pLabel->text().toStdString();
            }
        }
        EXPECT_EQ(nOverlapLabels, 2);
        EXPECT_EQ(QApplication::focusWidget(), params.GetDlgItem(IDC_PARAMS_DELAY));
        sheet.PressButton(PSBTN_CANCEL);
    });
}

// The key capture, sequence by sequence, on the STEP row. Each stroke's expected text is what the
// edit shows right after it.
struct CaptureCase {
    const char* name;
    int startModifiers, startVk;
    std::vector<std::pair<Stroke, const char*>> strokes;
    int modifiers, vk;
};

void PrintTo(const CaptureCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyCaptureTest : public OptionsTest, public testing::WithParamInterface<std::tuple<CaptureCase, bool>> {};

TEST_P(KeyCaptureTest, BuildsTheCombinationFromTheKeys)
{
    const auto& [c, bNative] = GetParam();
    app->GetHotKey(STEP).modifiers = c.startModifiers;
    app->GetHotKey(STEP).vk = c.startVk;
    const CHotKey before = app->GetHotKey(STEP);
    RunOptions([&, bNative = bNative](CPropertySheet& sheet) {
        CShortCutDlg& page = ShortCutPage(sheet);
        QLineEdit* pEdit = Edit(page, IDC_SHORTCUT_STEP);
        pEdit->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(page.m_pCaptureKey, &page.m_hkStep);
        ASSERT_EQ(page.m_pCaptureEdit, pEdit);

        Keyboard keyboard(bNative);
        for (const auto& [stroke, text] : c.strokes) {
            keyboard.Play(stroke);
            EXPECT_EQ(pEdit->text(), QString::fromUtf8(text)) << "after key " << stroke.key;
            // Whatever the key: the sheet stays, the focus stays, nothing else changed.
            ASSERT_TRUE(sheet.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), pEdit);
        }
        EXPECT_EQ(page.m_hkStep.modifiers, c.modifiers);
        EXPECT_EQ(page.m_hkStep.vk, c.vk);
        EXPECT_EQ(page.m_hkStep.id, STEP);
        EXPECT_EQ(page.m_hkStep.description, "截屏+拖曳");
        EXPECT_EQ(page.m_hkSnap.vk, 119) << "other rows untouched";
        EXPECT_EQ(Edit(page, IDC_SHORTCUT_SNAP)->text(), QStringLiteral("F8"));
        sheet.PressButton(PSBTN_CANCEL);
    });
    // Cancel: the application keeps its binding and no file is written.
    EXPECT_EQ(app->GetHotKey(STEP).modifiers, before.modifiers);
    EXPECT_EQ(app->GetHotKey(STEP).vk, before.vk);
    EXPECT_FALSE(QFile::exists(path));
}

const CaptureCase kCaptureCases[] = {
    {"CtrlThenRightOnEmptyRow",
     0,
     0,
     {{{Act::Down, Qt::Key_Control}, "Ctrl + "},
      {{Act::Down, Qt::Key_Right}, "Ctrl + Right"},
      {{Act::Up, Qt::Key_Right}, "Ctrl + Right"},
      {{Act::Up, Qt::Key_Control}, "Ctrl + Right"}},
     MOD_CONTROL,
     0x27},
    {"ModifierClearsCompleteRowAndCountsAtOnce",
     0,
     122,
     {{{Act::Down, Qt::Key_Control}, "Ctrl + "},
      {{Act::Down, Qt::Key_Right}, "Ctrl + Right"},
      {{Act::Up, Qt::Key_Right}, "Ctrl + Right"},
      {{Act::Up, Qt::Key_Control}, "Ctrl + Right"}},
     MOD_CONTROL,
     0x27},
    {"ModifierRepeatAfterClearingChangesNothing",
     0,
     122,
     {{{Act::Down, Qt::Key_Control}, "Ctrl + "},
      {{Act::Repeat, Qt::Key_Control}, "Ctrl + "},
      {{Act::Repeat, Qt::Key_Control}, "Ctrl + "},
      {{Act::Down, Qt::Key_Right}, "Ctrl + Right"},
      {{Act::Up, Qt::Key_Right}, "Ctrl + Right"},
      {{Act::Up, Qt::Key_Control}, "Ctrl + Right"}},
     MOD_CONTROL,
     0x27},
    {"RepeatOfOneModifierKeepsTheOthers",
     0,
     0,
     {{{Act::Down, Qt::Key_Control}, "Ctrl + "},
      {{Act::Down, Qt::Key_Shift}, "Ctrl + Shift + "},
      {{Act::Repeat, Qt::Key_Control}, "Ctrl + Shift + "},
      {{Act::Down, Qt::Key_Right}, "Ctrl + Shift + Right"}},
     MOD_CONTROL | MOD_SHIFT,
     0x27},
    {"F5AloneReplacesEverything",
     MOD_CONTROL | MOD_SHIFT,
     0x27,
     {{{Act::Down, Qt::Key_F5}, "F5"}, {{Act::Up, Qt::Key_F5}, "F5"}},
     0,
     0x74},
    {"ShiftPressedAndReleasedOnEmptyRow",
     0,
     0,
     {{{Act::Down, Qt::Key_Shift}, "Shift + "}, {{Act::Up, Qt::Key_Shift}, ""}},
     0,
     0},
    {"ShiftReleaseClearsCtrlToo",
     0,
     0,
     {{{Act::Down, Qt::Key_Control}, "Ctrl + "},
      {{Act::Down, Qt::Key_Shift}, "Ctrl + Shift + "},
      {{Act::Up, Qt::Key_Shift}, ""},
      {{Act::Down, Qt::Key_A}, "A"},
      {{Act::Up, Qt::Key_A}, "A"},
      {{Act::Up, Qt::Key_Control}, "A"}},
     0,
     0x41},
    {"CtrlAltShiftLetter",
     0,
     0,
     {{{Act::Down, Qt::Key_Control}, "Ctrl + "},
      {{Act::Down, Qt::Key_Alt}, "Ctrl + Alt + "},
      {{Act::Down, Qt::Key_Shift}, "Ctrl + Alt + Shift + "},
      {{Act::Down, Qt::Key_A}, "Ctrl + Alt + Shift + A"}},
     MOD_CONTROL | MOD_ALT | MOD_SHIFT,
     0x41},
    {"ShiftDigitIsTheDigitsKey",
     0,
     0,
     {{{Act::Down, Qt::Key_Shift}, "Shift + "}, {{Act::Down, Qt::Key_1}, "Shift + 1"}},
     MOD_SHIFT,
     0x31},
    {"TabIsCaptured", 0, 122, {{{Act::Down, Qt::Key_Tab}, "Tab"}, {{Act::Up, Qt::Key_Tab}, "Tab"}}, 0, 0x09},
    {"ShiftTabIsCaptured",
     0,
     0,
     {{{Act::Down, Qt::Key_Shift}, "Shift + "}, {{Act::Down, Qt::Key_Tab}, "Shift + Tab"}},
     MOD_SHIFT,
     0x09},
    {"EnterIsCaptured",
     0,
     122,
     {{{Act::Down, Qt::Key_Return}, "Enter"}, {{Act::Up, Qt::Key_Return}, "Enter"}},
     0,
     0x0D},
    {"EscapeIsCaptured", 0, 122, {{{Act::Down, Qt::Key_Escape}, "Esc"}, {{Act::Up, Qt::Key_Escape}, "Esc"}}, 0, 0x1B},
    {"BackspaceIsCaptured", 0, 122, {{{Act::Down, Qt::Key_Backspace}, "Backspace"}}, 0, 0x08},
    {"SpaceTypesNothing",
     0,
     122,
     {{{Act::Down, Qt::Key_Space}, "Space"}, {{Act::Up, Qt::Key_Space}, "Space"}},
     0,
     0x20},
    {"HeldKeyRepeatsAsOneKey",
     0,
     0,
     {{{Act::Down, Qt::Key_F12}, "F12"}, {{Act::Repeat, Qt::Key_F12}, "F12"}, {{Act::Up, Qt::Key_F12}, "F12"}},
     0,
     0x7B},
};

std::string CaptureCaseName(const testing::TestParamInfo<std::tuple<CaptureCase, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Keysym" : "_QtKey");
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyCaptureTest, testing::Combine(testing::ValuesIn(kCaptureCases), testing::Bool()),
                         CaptureCaseName);

TEST_F(OptionsTest, ShortcutPageSaysHowEachKeyReachesTheProgramOnThisDesktop)
{
    struct DeliveryCase {
        HotKeyDelivery delivery;
        const char* page;  // in the line below the rows
        const char* first; // the first row's tip
        const char* last;  // the last row's tip
    };
    const DeliveryCase cases[] = {
        {HotKeyDelivery::X11Grab, "X11 全局抓取", "X11 全局抓取", "X11 全局抓取"},
        {HotKeyDelivery::SwayBinding, "sway 的按键绑定", "sway 的 IPC 按键绑定", "sway 的 IPC 按键绑定"},
        {HotKeyDelivery::KGlobalAccel, "全局快捷键服务（kglobalaccel）", "KDE 全局快捷键", "KDE 全局快捷键"},
        {HotKeyDelivery::CommandLine, "tilmak --hotkey 名称", "绑定命令：tilmak --hotkey autostart",
         "绑定命令：tilmak --hotkey up10"},
        // The desktop bound the start key only: the other keys still need the command line.
        {HotKeyDelivery::PortalShortcuts, "桌面门户的全局快捷键", "桌面门户的全局快捷键：Ctrl+Alt+S",
         "绑定命令：tilmak --hotkey up10"},
    };
    for (const DeliveryCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.delivery));
        app->hotKeyReach = {c.delivery, {}};
        if (c.delivery == HotKeyDelivery::PortalShortcuts)
            app->hotKeyReach.triggers[AUTOSTART] = "Ctrl+Alt+S";
        RunOptions([&c](CPropertySheet& sheet) {
            CShortCutDlg& page = ShortCutPage(sheet);
            auto* pLine = qobject_cast<QLabel*>(page.GetDlgItem(IDC_SHORTCUT_DELIVERY));
            ASSERT_TRUE(pLine);
            EXPECT_TRUE(pLine->isVisible());
            EXPECT_TRUE(pLine->text().contains(QString::fromUtf8(c.page))) << pLine->text().toStdString();
            EXPECT_GT(pLine->geometry().top(), Edit(page, IDC_SHORTCUT_UP10)->geometry().bottom()) << "below the rows";
            EXPECT_LE(pLine->geometry().bottom(), page.height());
            for (const auto& [nRow, tip] :
                 {std::pair{IDC_SHORTCUT_AUTOSTART, c.first}, std::pair{IDC_SHORTCUT_UP10, c.last}})
                EXPECT_TRUE(Edit(page, nRow)->toolTip().contains(QString::fromUtf8(tip)))
                    << Edit(page, nRow)->toolTip().toStdString();
            sheet.PressButton(PSBTN_CANCEL);
        });
    }
}

TEST_F(OptionsTest, KeyWithoutCodeLeavesTheRowAsItWas)
{
    RunOptions([](CPropertySheet& sheet) {
        CShortCutDlg& page = ShortCutPage(sheet);
        QLineEdit* pEdit = Edit(page, IDC_SHORTCUT_STEP);
        pEdit->setFocus(Qt::MouseFocusReason);
        Keyboard keyboard(true);
        keyboard.Play({Act::Down, Qt::Key_unknown});
        keyboard.Play({Act::Up, Qt::Key_unknown});
        EXPECT_EQ(page.m_hkStep.vk, 122);
        EXPECT_EQ(pEdit->text(), QStringLiteral("F11"));
        sheet.PressButton(PSBTN_CANCEL);
    });
}

TEST_F(OptionsTest, CaptureFollowsTheFocusAndStopsWithoutIt)
{
    RunOptions([](CPropertySheet& sheet) {
        CShortCutDlg& page = ShortCutPage(sheet);
        Keyboard keyboard(true);
        // From one key edit into another: the capture moves with the focus.
        Edit(page, IDC_SHORTCUT_UP10)->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(page.m_pCaptureKey, &page.m_hkUp10);
        EXPECT_EQ(page.m_pCaptureEdit, Edit(page, IDC_SHORTCUT_UP10));
        keyboard.Play({Act::Down, Qt::Key_F5});
        keyboard.Play({Act::Up, Qt::Key_F5});
        EXPECT_EQ(page.m_hkUp10.vk, 0x74);
        EXPECT_EQ(page.m_hkAutoStart.vk, 120);

        // Clicking a label does nothing.
        QWidget* pLabel = page.GetDlgItem(IDC_SHORTCUT_LABEL_STEP);
        QTest::mouseClick(pLabel, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), Edit(page, IDC_SHORTCUT_UP10));

        // Focus on a button: no row captures, and keys do what they do in any dialog.
        sheet.GetButton(PSBTN_OK)->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(page.m_pCaptureKey, nullptr);
        EXPECT_EQ(page.m_pCaptureEdit, nullptr);
        keyboard.Play({Act::Down, Qt::Key_F5});
        keyboard.Play({Act::Up, Qt::Key_F5});
        EXPECT_EQ(page.m_hkUp10.vk, 0x74);
        EXPECT_EQ(page.m_hkAutoStart.vk, 120);
        EXPECT_EQ(page.m_hkStep.vk, 122);
        keyboard.Play({Act::Down, Qt::Key_Escape});
        EXPECT_FALSE(sheet.isVisible()) << "Escape outside the key edits closes the sheet";
    });
    EXPECT_EQ(app->GetHotKey(CAPDIR_UP10).vk, 38);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(OptionsTest, OkWritesEverySettingInOrder)
{
    RunOptions([](CPropertySheet& sheet) {
        CShortCutDlg& page = ShortCutPage(sheet);
        Keyboard keyboard(true);
        // STEP to F12, SNAP to Alt + S, AUTOSTOP left with Ctrl only, UP10 the same as UP.
        Edit(page, IDC_SHORTCUT_STEP)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Down, Qt::Key_F12});
        keyboard.Play({Act::Up, Qt::Key_F12});
        Edit(page, IDC_SHORTCUT_SNAP)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Down, Qt::Key_Alt});
        keyboard.Play({Act::Repeat, Qt::Key_Alt});
        keyboard.Play({Act::Down, Qt::Key_A});
        keyboard.Play({Act::Up, Qt::Key_A});
        keyboard.Play({Act::Up, Qt::Key_Alt});
        Edit(page, IDC_SHORTCUT_AUTOSTOP)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Down, Qt::Key_Control});
        keyboard.Play({Act::Repeat, Qt::Key_Control});
        Edit(page, IDC_SHORTCUT_UP10)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Up, Qt::Key_Control});
        keyboard.Play({Act::Down, Qt::Key_Control});
        keyboard.Play({Act::Repeat, Qt::Key_Control});
        keyboard.Play({Act::Down, Qt::Key_Right});
        keyboard.Play({Act::Up, Qt::Key_Right});
        keyboard.Play({Act::Up, Qt::Key_Control});
        EXPECT_EQ(Edit(page, IDC_SHORTCUT_AUTOSTOP)->text(), QStringLiteral("Ctrl + "));

        sheet.GetTabBar()->setCurrentIndex(1);
        CParamsDlg& params = ParamsPage(sheet);
        params.SetDlgItemText(IDC_PARAMS_DELAY, QStringLiteral("1.5"));
        params.m_cbBPP->setCurrentIndex(3);
        sheet.GetButton(PSBTN_OK)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    std::vector<std::pair<int, int>> bindings = kDefaultBindings;
    bindings[CAPDIR_UP10 - 1] = {MOD_CONTROL, 0x27};
    bindings[AUTOSTOP - 1] = {MOD_CONTROL, 0};
    bindings[STEP - 1] = {0, 123};
    bindings[SNAP - 1] = {MOD_ALT, 0x41};
    ExpectFile("[Params]\ndelay=1.500000\nBPP=24\noverlap=0.000000\nsettle=1\n" + ShortCutSection(bindings));
    EXPECT_EQ(app->delay, 1.5f);
    EXPECT_EQ(app->BPP, 24);
    EXPECT_EQ(app->overlap, 0.0f);
    EXPECT_EQ(app->GetHotKey(STEP).vk, 123);
    EXPECT_EQ(app->GetHotKey(STEP).id, STEP);
    EXPECT_EQ(app->GetHotKey(STEP).description, "截屏+拖曳");
    EXPECT_EQ(app->GetHotKey(SNAP).modifiers, MOD_ALT);
    EXPECT_EQ(app->GetHotKey(AUTOSTOP).GetDisplayText(), "Ctrl + ");
}

TEST_F(OptionsTest, OkWithOnlyTheShortcutPageKeepsTheParameters)
{
    RunOptions([](CPropertySheet& sheet) {
        sheet.GetButton(PSBTN_OK)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    // The parameters page was never created: its OK did not run, the overlap stays 0.2.
    ExpectFile(std::string(kDefaultParams) + ShortCutSection(kDefaultBindings));
    EXPECT_EQ(app->overlap, 0.2f);
}

TEST_F(OptionsTest, CancelChangesAndWritesNothing)
{
    const std::string file = "; the user's own notes\n[Params]\ndelay=2.5\nBPP=4\n\n[ShortCut]\nSTEP_VK=123\n";
    StartWith(file);
    RunOptions([](CPropertySheet& sheet) {
        CShortCutDlg& page = ShortCutPage(sheet);
        Keyboard keyboard(true);
        Edit(page, IDC_SHORTCUT_STEP)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Down, Qt::Key_F5});
        sheet.GetTabBar()->setCurrentIndex(1);
        CParamsDlg& params = ParamsPage(sheet);
        EXPECT_EQ(params.GetDlgItemText(IDC_PARAMS_DELAY), QStringLiteral("2.5"));
        EXPECT_EQ(params.m_cbBPP->currentIndex(), 1);
        params.SetDlgItemText(IDC_PARAMS_DELAY, QStringLiteral("9"));
        params.m_cbBPP->setCurrentIndex(0);
        sheet.GetButton(PSBTN_CANCEL)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(ReadFile().toStdString(), file);
    EXPECT_EQ(app->delay, 2.5f);
    EXPECT_EQ(app->BPP, 4);
    EXPECT_EQ(app->overlap, 0.2f);
    EXPECT_EQ(app->GetHotKey(STEP).vk, 123);
}

// The parameters page from what the file holds to what OK stores.
struct ParamsCase {
    const char* name;
    const char* params;     // the Params section of the file the program started with
    const char* shownDelay; // in the edit
    int nSelected;          // combo index, -1 for none
    const char* typedDelay; // typed before OK, or null
    float delay;            // after OK
    int bpp;
    const char* written;       // the Params section after OK
    bool toggleSettle = false; // the settling check box clicked before OK
};

const ParamsCase kParamsCases[] = {
    {"Defaults", "", "1", 2, nullptr, 1.0f, 8, "delay=1.000000\nBPP=8\noverlap=0.000000\nsettle=1\n"},
    {"DepthNotOfferedIsKept", "BPP=7\n", "1", -1, nullptr, 1.0f, 7,
     "delay=1.000000\nBPP=7\noverlap=0.000000\nsettle=1\n"},
    {"EachDepthSelected", "BPP=1\n", "1", 0, nullptr, 1.0f, 1, "delay=1.000000\nBPP=1\noverlap=0.000000\nsettle=1\n"},
    {"TwentyFourBits", "BPP=24\n", "1", 3, nullptr, 1.0f, 24, "delay=1.000000\nBPP=24\noverlap=0.000000\nsettle=1\n"},
    {"DelayRoundedToSixDigits", "delay=1.23456789\n", "1.23457", 2, nullptr, 1.23457f, 8,
     "delay=1.234570\nBPP=8\noverlap=0.000000\nsettle=1\n"},
    {"TypedDelayRoundedToFloat", "", "1", 2, "0.3", 0.3f, 8, "delay=0.300000\nBPP=8\noverlap=0.000000\nsettle=1\n"},
    {"NegativeDelayAccepted", "", "1", 2, "-2", -2.0f, 8, "delay=-2.000000\nBPP=8\noverlap=0.000000\nsettle=1\n"},
    {"ZeroDelayAccepted", "delay=0\n", "0", 2, nullptr, 0.0f, 8, "delay=0.000000\nBPP=8\noverlap=0.000000\nsettle=1\n"},
    {"SettlingOffIsShownAndKept", "settle=0\n", "1", 2, nullptr, 1.0f, 8,
     "delay=1.000000\nBPP=8\noverlap=0.000000\nsettle=0\n"},
    {"SettlingTurnedOff", "", "1", 2, nullptr, 1.0f, 8, "delay=1.000000\nBPP=8\noverlap=0.000000\nsettle=0\n", true},
    {"SettlingTurnedOn", "settle=0\n", "1", 2, nullptr, 1.0f, 8, "delay=1.000000\nBPP=8\noverlap=0.000000\nsettle=1\n",
     true},
    {"OverlapFromFileBecomesZero", "overlap=0.35\n", "1", 2, nullptr, 1.0f, 8,
     "delay=1.000000\nBPP=8\noverlap=0.000000\nsettle=1\n"},
};

class ParamsTest : public OptionsTest, public testing::WithParamInterface<ParamsCase> {};

TEST_P(ParamsTest, ShowsTheSettingsAndOkStoresThem)
{
    const ParamsCase& c = GetParam();
    StartWith(std::string("[Params]\n") + c.params);
    QFile::remove(path);
    RunOptions([&c](CPropertySheet& sheet) {
        sheet.GetTabBar()->setCurrentIndex(1);
        CParamsDlg& params = ParamsPage(sheet);
        EXPECT_EQ(params.GetDlgItemText(IDC_PARAMS_DELAY), QString::fromUtf8(c.shownDelay));
        EXPECT_EQ(params.m_cbBPP->currentIndex(), c.nSelected);
        const bool settleInFile = std::string(c.params).find("settle=0") == std::string::npos;
        EXPECT_EQ(params.m_chkSettle->isChecked(), settleInFile);
        if (c.toggleSettle)
            params.m_chkSettle->click();
        if (c.nSelected < 0) {
            EXPECT_EQ(params.m_cbBPP->currentText(), QString());
        }
        if (c.typedDelay)
            params.SetDlgItemText(IDC_PARAMS_DELAY, QString::fromUtf8(c.typedDelay));
        sheet.GetButton(PSBTN_OK)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(app->delay, c.delay);
    EXPECT_EQ(app->BPP, c.bpp);
    EXPECT_EQ(app->overlap, 0.0f);
    ExpectFile(std::string("[Params]\n") + c.written + ShortCutSection(kDefaultBindings));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamsTest, testing::ValuesIn(kParamsCases),
                         [](const testing::TestParamInfo<ParamsCase>& p) { return std::string(p.param.name); });

TEST_F(OptionsTest, DelayThatIsNoNumberKeepsTheSheetOpen)
{
    MessageBoxes boxes;
    RunOptions([&boxes](CPropertySheet& sheet) {
        sheet.GetTabBar()->setCurrentIndex(1);
        CParamsDlg& params = ParamsPage(sheet);
        params.SetDlgItemText(IDC_PARAMS_DELAY, QStringLiteral("1,5"));
        sheet.GetButton(PSBTN_OK)->click();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("请输入一个数字。"));
        // Nor can the user leave the page for the other tab.
        sheet.GetTabBar()->setCurrentIndex(0);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        params.SetDlgItemText(IDC_PARAMS_DELAY, QStringLiteral("2"));
        sheet.GetButton(PSBTN_OK)->click();
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(app->delay, 2.0f);
}

TEST_F(OptionsTest, FailedSaveIsReportedByBothPages)
{
    // A settings file in a folder that does not exist cannot be written.
    app = std::make_unique<TestApp>(dir.filePath("missing/tilmak.ini").toStdString());
    app->LoadSettings();
    {
        MessageBoxes boxes;
        RunOptions([](CPropertySheet& sheet) {
            CShortCutDlg& page = ShortCutPage(sheet);
            Keyboard keyboard(true);
            Edit(page, IDC_SHORTCUT_STEP)->setFocus(Qt::MouseFocusReason);
            keyboard.Play({Act::Down, Qt::Key_F12});
            sheet.GetButton(PSBTN_OK)->click();
            EXPECT_FALSE(sheet.isVisible());
        });
        ASSERT_EQ(boxes.texts.size(), 1u) << "the shortcut page reports it too";
        EXPECT_EQ(boxes.texts[0], QStringLiteral("无法保存设置"));
        EXPECT_EQ(boxes.captions[0], QStringLiteral("抓图"));
        EXPECT_EQ(app->GetHotKey(STEP).vk, 123) << "the new binding holds for the run";
    }
    {
        MessageBoxes boxes;
        RunOptions([](CPropertySheet& sheet) {
            sheet.GetTabBar()->setCurrentIndex(1);
            ParamsPage(sheet).SetDlgItemText(IDC_PARAMS_DELAY, QStringLiteral("3"));
            ParamsPage(sheet).m_cbBPP->setCurrentIndex(0);
            sheet.GetButton(PSBTN_OK)->click();
            EXPECT_FALSE(sheet.isVisible()) << "the sheet closes all the same";
        });
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("无法保存设置"));
        EXPECT_EQ(boxes.captions[0], QStringLiteral("抓图"));
        EXPECT_EQ(app->delay, 3.0f);
        EXPECT_EQ(app->BPP, 1);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/tilmak.ini")));
}

// A binding changed in the editor is what the next size page or start page registers and shows.
TEST_F(OptionsTest, ChangedBindingsTakeEffectAtTheNextPageThatRegistersThem)
{
    RecordingHotKeys hotKeys;
    app->SetHotKeyService(&hotKeys);
    CTilmakDoc doc;
    doc.SetRegion(CRect(0, 0, 100, 80));
    doc.SetMapTotal(MapAxis::Width, 300);
    doc.SetMapTotal(MapAxis::Height, 200);
    CxImage mosaic;
    mosaic.Create(300, 200, 8); // a mosaic already there: no screen needed to start one
    doc.SetMosaic(std::move(mosaic));

    RunOptions([](CPropertySheet& sheet) {
        CShortCutDlg& page = ShortCutPage(sheet);
        Keyboard keyboard(true);
        Edit(page, IDC_SHORTCUT_STEP)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Down, Qt::Key_F12});
        keyboard.Play({Act::Up, Qt::Key_F12});
        Edit(page, IDC_SHORTCUT_RIGHT)->setFocus(Qt::MouseFocusReason);
        keyboard.Play({Act::Down, Qt::Key_Alt});
        keyboard.Play({Act::Down, Qt::Key_Alt});
        keyboard.Play({Act::Down, Qt::Key_A});
        sheet.GetButton(PSBTN_OK)->click();
    });
    EXPECT_TRUE(hotKeys.registered.empty()) << "the editor registers nothing";

    // The start page: STEP as F12, in the registration and in the instructions.
    {
        CPropertySheet sheet;
        CStartDlg start;
        start.m_pDoc = &doc;
        start.m_pApp = app.get();
        sheet.AddPage(&start);
        WhenSheetUp([&](CPropertySheet& s) {
            EXPECT_EQ(hotKeys.registered[STEP], std::make_pair(0, 123));
            EXPECT_EQ(hotKeys.registered.count(CAPDIR_RIGHT), 0u);
            EXPECT_TRUE(tilmaktest::WaitFor(
                [&] { return start.GetDlgItemText(IDC_START_TEXT).contains(QStringLiteral("F12 : 截屏+拖曳")); },
                std::chrono::seconds(5), tilmaktest::ProcessEvents))
                << start.GetDlgItemText(IDC_START_TEXT).toStdString();
            s.PressButton(PSBTN_OK);
        });
        sheet.DoModal();
        EXPECT_TRUE(hotKeys.registered.empty());
    }
    // The width page: CAPDIR_RIGHT as Alt + A.
    {
        CPropertySheet sheet;
        CWidthDlg width;
        width.m_pDoc = &doc;
        width.m_pApp = app.get();
        sheet.AddPage(&width);
        WhenSheetUp([&](CPropertySheet& s) {
            EXPECT_EQ(hotKeys.registered[CAPDIR_RIGHT], std::make_pair(int(MOD_ALT), 0x41));
            EXPECT_EQ(width.GetDlgItemText(IDC_HOTKEY_RIGHT), QStringLiteral("Alt + A : 向地图右侧拖曳1屏"));
            s.PressButton(PSBTN_CANCEL);
        });
        sheet.DoModal();
    }
    app->SetHotKeyService(nullptr);
}
