// The real program on a private Xvfb: started as a user starts it, found by its caption, and its
// window compared on screen with what it must show: the toolbar's buttons in their order (the
// enabled ones in colour, the others grayed), "就绪" in the status bar, and the lock indicators
// "大写" and "数字" appearing when Caps Lock and Num Lock are switched on. Then it is ended from
// its File menu and must exit cleanly.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "qtapplication.h"
#include "testmain.h"

namespace {

std::string g_display;

// Runs a helper program on the test's display and returns its output, trimmed.
QString RunTool(const QString& program, const QStringList& args, int* pExit = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(15000);
    if (pExit)
        *pExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage Screenshot(const QString& path)
{
    RunTool("import", {"-window", "root", "png:" + path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

Geometry WindowGeometry(const QString& id)
{
    Geometry g;
    for (const QString& line : RunTool("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
        const QStringList kv = line.split('=');
        if (kv.size() != 2)
            continue;
        if (kv[0] == "X")
            g.x = kv[1].toInt();
        else if (kv[0] == "Y")
            g.y = kv[1].toInt();
        else if (kv[0] == "WIDTH")
            g.w = kv[1].toInt();
        else if (kv[0] == "HEIGHT")
            g.h = kv[1].toInt();
    }
    return g;
}

// Where `pattern` lies in `shot` within `area`: the position where every opaque pixel of the
// pattern matches the screen within `tolerance` per channel, or nothing.
std::optional<QPoint> FindPicture(const QImage& shot, const QImage& pattern, QRect area, int tolerance)
{
    area = area.intersected(shot.rect());
    for (int y = area.top(); y + pattern.height() <= area.bottom() + 1; ++y) {
        for (int x = area.left(); x + pattern.width() <= area.right() + 1; ++x) {
            bool match = true;
            int opaque = 0;
            for (int j = 0; j < pattern.height() && match; ++j) {
                for (int i = 0; i < pattern.width(); ++i) {
                    const QRgb p = pattern.pixel(i, j);
                    if (qAlpha(p) != 255)
                        continue;
                    ++opaque;
                    const QRgb s = shot.pixel(x + i, y + j);
                    if (std::abs(qRed(p) - qRed(s)) > tolerance || std::abs(qGreen(p) - qGreen(s)) > tolerance ||
                        std::abs(qBlue(p) - qBlue(s)) > tolerance) {
                        match = false;
                        break;
                    }
                }
            }
            if (match && opaque > 20)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// A text as the program's labels draw it, reduced to its dark pixels.
QImage TextMask(const QString& text)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    QImage img(metrics.horizontalAdvance(text) + 2, metrics.height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return img;
}

// Where the text appears (its dark pixels, within a pixel's give) in `area`, or nothing.
std::optional<QPoint> FindText(const QImage& shot, const QString& text, QRect area)
{
    const QImage mask = TextMask(text);
    auto dark = [](QRgb p) { return qGray(p) < 110; };
    std::vector<QPoint> ink;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (dark(mask.pixel(x, y)))
                ink.push_back({x, y});
    if (ink.empty())
        return std::nullopt;
    area = area.intersected(shot.rect());
    for (int y = area.top() - mask.height(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x + mask.width() <= area.right() + 1; ++x) {
            int hits = 0;
            for (const QPoint& pt : ink) {
                const QPoint s(x + pt.x(), y + pt.y());
                hits += shot.rect().contains(s) && dark(shot.pixel(s));
            }
            if (hits * 10 >= int(ink.size()) * 9) {
                // And not just a dark area: the light pixels of the text are light on screen too.
                int clash = 0, light = 0;
                for (int j = 0; j < mask.height(); ++j)
                    for (int i = 0; i < mask.width(); ++i)
                        if (qGray(mask.pixel(i, j)) > 240) {
                            ++light;
                            const QPoint s(x + i, y + j);
                            clash += shot.rect().contains(s) && dark(shot.pixel(s));
                        }
                if (clash * 10 < light)
                    return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

class ProgramOnXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        if (g_display.empty())
            GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
        ASSERT_TRUE(shots.isValid());
        program.setProgram(QStringLiteral(TILMAK_EXECUTABLE));
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
        // Found by its caption, as a user's tools find it.
        for (int i = 0; i < 100 && windowId.isEmpty(); ++i) {
            windowId = RunTool("xdotool", {"search", "--name", "^地图 - Quorvel$"}).section('\n', 0, 0);
            if (windowId.isEmpty())
                QThread::msleep(100);
        }
        ASSERT_FALSE(windowId.isEmpty()) << "no window captioned 地图 - Quorvel";
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // A screenshot once the window shows "就绪" (it paints shortly after it maps).
    QImage ShotWhenReady(const char* name, Geometry& g, QPoint& ready)
    {
        QImage shot;
        for (int i = 0; i < 50; ++i) {
            g = WindowGeometry(windowId);
            shot = Screenshot(QDir(screens).filePath(name));
            const QRect status(g.x, g.y + g.h - 40, 200, 40);
            if (auto pt = FindText(shot, QStringLiteral("就绪"), status)) {
                ready = *pt;
                return shot;
            }
            QThread::msleep(100);
        }
        return shot;
    }

    QTemporaryDir shots;
    QString screens = QStringLiteral(TILMAK_SCREENS_DIR);
    QProcess program;
    QString windowId;
};

} // namespace

TEST_F(ProgramOnXvfb, ShowsToolbarStatusBarAndLocksAndEndsFromItsMenu)
{
    QDir().mkpath(screens);
    EXPECT_EQ(RunTool("xdotool", {"getwindowname", windowId}), QStringLiteral("地图 - Quorvel"));

    Geometry g;
    QPoint ready;
    QImage shot = ShotWhenReady("xvfb-empty.png", g, ready);
    ASSERT_GT(g.w, 400);
    ASSERT_GT(g.h, 300);
    // "就绪" at the left of the bottom row.
    {
        const QRect status(g.x, g.y + g.h - 40, 200, 40);
        ASSERT_TRUE(FindText(shot, QStringLiteral("就绪"), status).has_value()) << "no 就绪 in the status bar";
    }

    // The toolbar just below the menu: each button's picture, in order, enabled ones in colour and
    // the others as the style grays them.
    // The wizard and region setup are always enabled once their sheets are there, and disabled
    // while nothing opens them; width, height and start wait for a region, zoom and Clear for a
    // mosaic.
    enum State { Off, On, Sheet };
    struct Button {
        const char* picture;
        State state;
        int groupGap; // 1 where a separator stands before the button
    };
    const Button buttons[] = {
        {"new", On, 0},      {"save", On, 0},    {"wizard", Sheet, 1}, {"region", Sheet, 1},
        {"width", Off, 0},   {"height", Off, 0}, {"start", Off, 0},    {"zoomin", Off, 1},
        {"zoomout", Off, 0}, {"clear", Off, 0},  {"about", On, 1},
    };
    std::optional<bool> sheetsEnabled; // the two sheet buttons agree
    const QRect toolbarArea(g.x, g.y, g.w, 90);
    int lastX = -1, lastRight = -1, y0 = -1, plainGap = -1;
    for (const Button& b : buttons) {
        SCOPED_TRACE(b.picture);
        const QIcon icon(QStringLiteral(":/toolbar/%1.svg").arg(b.picture));
        auto picture = [&icon](bool bEnabled) {
            return icon.pixmap(QSize(16, 15), bEnabled ? QIcon::Normal : QIcon::Disabled)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        };
        const QRect rest(lastX < 0 ? toolbarArea.left() : lastRight, toolbarArea.top(),
                         toolbarArea.right() - (lastX < 0 ? toolbarArea.left() : lastRight), toolbarArea.height());
        std::optional<QPoint> at;
        if (b.state != Sheet) {
            at = FindPicture(shot, picture(b.state == On), rest, 12);
        } else {
            for (bool bEnabled : {true, false}) {
                if (sheetsEnabled && *sheetsEnabled != bEnabled)
                    continue;
                if ((at = FindPicture(shot, picture(bEnabled), rest, 12))) {
                    sheetsEnabled = bEnabled;
                    break;
                }
            }
        }
        ASSERT_TRUE(at.has_value()) << "button picture not found after the previous one";
        if (y0 < 0)
            y0 = at->y();
        EXPECT_EQ(at->y(), y0) << "buttons in one row";
        if (lastX >= 0) {
            const int gap = at->x() - lastX;
            if (!b.groupGap) {
                if (plainGap < 0)
                    plainGap = gap;
                EXPECT_EQ(gap, plainGap) << "buttons of a group stand side by side";
            } else {
                EXPECT_GT(gap, plainGap) << "a separator before this button";
            }
        }
        lastX = at->x();
        lastRight = at->x() + 16;
    }
    EXPECT_LT(y0 - g.y, 70) << "the toolbar sits at the top";
    EXPECT_GT(ready.y(), y0 + 200) << "the status bar sits at the bottom";

    // Lock indicators: blank while the locks are off, labelled once they are on.
    const QRect locksArea(g.x + g.w / 2, g.y + g.h - 40, g.w / 2, 40);
    EXPECT_FALSE(FindText(shot, QStringLiteral("大写"), locksArea).has_value());
    EXPECT_FALSE(FindText(shot, QStringLiteral("数字"), locksArea).has_value());
    RunTool("xdotool", {"key", "Caps_Lock", "Num_Lock"});
    std::optional<QPoint> caps, num;
    for (int i = 0; i < 30 && !(caps && num); ++i) {
        QThread::msleep(100);
        shot = Screenshot(QDir(screens).filePath("xvfb-locks.png"));
        caps = FindText(shot, QStringLiteral("大写"), locksArea);
        num = FindText(shot, QStringLiteral("数字"), locksArea);
    }
    RunTool("xdotool", {"key", "Caps_Lock", "Num_Lock"});
    ASSERT_TRUE(caps.has_value()) << "大写 did not appear with Caps Lock on";
    ASSERT_TRUE(num.has_value()) << "数字 did not appear with Num Lock on";
    EXPECT_LT(caps->x(), num->x());
    EXPECT_EQ(caps->y(), num->y());

    // Ended as a user ends it: File, Exit. An unmodified document asks nothing.
    RunTool("xdotool", {"windowfocus", "--sync", windowId});
    RunTool("xdotool", {"key", "--delay", "150", "alt+f", "x"});
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program did not end from File, Exit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// The real program picks its language from the locale it is started with: the caption tells
// which one it speaks. A screenshot of the English window is left for a person to look at.
TEST(ProgramLanguage, FollowsTheLocaleItIsStartedWith)
{
    if (g_display.empty())
        GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
    struct Case {
        const char* name;
        QStringList set;   // NAME=value
        QStringList unset; // names
        const char* caption;
    };
    const QStringList all = {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    const Case cases[] = {
        {"en", {"LANG=en_US.UTF-8"}, all, "Map - Quorvel"},
        {"zh", {"LANG=zh_CN.UTF-8"}, all, "地图 - Quorvel"},
        {"de", {"LANG=de_DE.UTF-8"}, all, "Map - Quorvel"},
        {"c", {"LANG=C.UTF-8"}, all, "Map - Quorvel"},
        {"none", {}, all, "Map - Quorvel"},
        {"lc_all", {"LANG=en_US.UTF-8", "LC_ALL=zh_CN.UTF-8"}, all, "地图 - Quorvel"},
        {"language", {"LANG=en_US.UTF-8", "LANGUAGE=zh_CN:en"}, all, "地图 - Quorvel"},
        {"language-en", {"LANG=zh_CN.UTF-8", "LANGUAGE=en_GB:zh_CN"}, all, "Map - Quorvel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : c.unset)
            env.remove(name);
        for (const QString& assignment : c.set)
            env.insert(assignment.section('=', 0, 0), assignment.section('=', 1));
        QProcess program;
        program.setProgram(QStringLiteral(TILMAK_EXECUTABLE));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start();
        ASSERT_TRUE(program.waitForStarted(5000));
        QString windowId;
        for (int i = 0; i < 100 && windowId.isEmpty(); ++i) {
            windowId = RunTool("xdotool", {"search", "--name", "Quorvel$"}).section('\n', 0, 0);
            if (windowId.isEmpty())
                QThread::msleep(100);
        }
        ASSERT_FALSE(windowId.isEmpty()) << "no main window";
        EXPECT_EQ(RunTool("xdotool", {"getwindowname", windowId}), QString::fromUtf8(c.caption));
        if (QString::fromLatin1(c.name) == "en") {
            QThread::msleep(500);
            QDir().mkpath(QStringLiteral(TILMAK_SCREENS_DIR));
            Screenshot(QDir(QStringLiteral(TILMAK_SCREENS_DIR)).filePath("program-en.png"));
        }
        program.kill();
        program.waitForFinished(5000);
    }
}

// Without any display the program cannot open a window: it says why on stderr, in the language
// of the locale, and ends with 1.
TEST(ProgramLanguage, SaysWhyThereIsNoDisplayInTheLanguageOfTheLocale)
{
    struct Case {
        const char* lang;
        const char* says;
        bool bChinese;
    };
    const Case cases[] = {
        {"zh_CN.UTF-8", "找不到 X 显示：环境变量 DISPLAY 没有设置。", true},
        {"en_US.UTF-8", "No X display: the environment variable DISPLAY is not set.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TILMAK_EXECUTABLE), {});
        ASSERT_TRUE(program.waitForFinished(15000));
        EXPECT_EQ(program.exitCode(), 1);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        EXPECT_EQ(said.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))), c.bChinese)
            << said.toStdString();
    }
}

namespace {

bool PrepareProcess()
{
    // The program chooses its language from the locale; these tests check its Chinese texts.
    setenv("LANG", "zh_CN.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    // A capture the user's own program left unsaved would be offered at every start.
    static QTemporaryDir state;
    setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
    if (const char* file = std::getenv("TILMAK_TEST_XVFB")) {
        std::ifstream in(file);
        std::getline(in, g_display);
    }
    return true;
}

std::shared_ptr<void> ApplicationOnTheTestDisplay(int& argc, char** argv)
{
    if (g_display.empty())
        return nullptr;
    // This process renders the reference pictures on the same display, with the same style and
    // fonts as the program.
    setenv("DISPLAY", g_display.c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return tilmaktest::WidgetsApplication(argc, argv);
}

} // namespace

TILMAK_TEST_MAIN(.prepare = PrepareProcess, .application = ApplicationOnTheTestDisplay);
