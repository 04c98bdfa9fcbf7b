// The mosaic view on the offscreen platform, inside a frame window with a menu as the program
// has it: scroll sizes from the map's size and the zoom, the zoom limits and their hints, the
// preview limit, what is drawn at each zoom, panning, and when the commands are enabled.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "capture/recoverystore.h"
#include "capture/tilmakdoc.h"
#include "view/tilmakview.h"

namespace {

// Records the hints the document sends.
struct HintRecorder : IDocumentView {
    std::vector<int> hints;
    void OnUpdate(int nHint) override { hints.push_back(nHint); }
};

// Counts the view's paints.
class CountingView : public CTilmakView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* pEvent) override
    {
        ++paints;
        CTilmakView::paintEvent(pEvent);
    }
};

constexpr QRgb kBackground = 0xFFFFFFFF;

// The frame the view lives in: a main window with a menu, 640 x 480.
class ViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        frame = std::make_unique<QMainWindow>();
        frame->menuBar()->addMenu(QStringLiteral("文件(&F)"));
        view = new CountingView;
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, QColor::fromRgb(kBackground));
        pal.setColor(QPalette::Text, Qt::black);
        view->setPalette(pal);
        view->SetDocument(&doc);
        frame->setCentralWidget(view);
        frame->resize(640, 480);
        frame->show();
        QApplication::processEvents();
        doc.AddView(&hints);
    }
    void TearDown() override
    {
        doc.RemoveView(&hints);
        frame.reset();
    }

    // What the view shows now.
    QImage Shot() { return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void Send(QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(pt), view->viewport()->mapToGlobal(QPointF(pt)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    void Press(QPoint pt) { Send(QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton); }
    void Move(QPoint pt, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        Send(QEvent::MouseMove, pt, Qt::NoButton, buttons);
    }
    void Release(QPoint pt) { Send(QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton); }

    // Map totals and a fresh view update, as the size pages leave them.
    void SetMapSize(int w, int h)
    {
        doc.SetMapTotal(MapAxis::Width, w);
        doc.SetMapTotal(MapAxis::Height, h);
        doc.UpdateAllViews(nullptr, 0);
        QApplication::processEvents();
    }

    bool Enabled(int nID)
    {
        return QueryCommandState([this](int id, CCmdUI* p) { return view->OnCmdMsg(id, p); }, nID).m_bEnabled;
    }

    CTilmakDoc doc;
    HintRecorder hints;
    std::unique_ptr<QMainWindow> frame;
    CountingView* view = nullptr;
};

// Zooms the document's view to zoom (a power of two) with its own commands.
void ZoomTo(CTilmakDoc& doc, float zoom)
{
    while (doc.GetZoom() < zoom)
        doc.OnViewZoomIn();
    while (doc.GetZoom() > zoom)
        doc.OnViewZoomOut();
}

// An 8-bit mosaic whose pixel (x, y), counted from the top, has palette index (x + 3y) mod 256,
// with a palette where every index has its own colour; the document's mosaic from then on.
void MakeIndexedMosaic(CxImage& img, int w, int h)
{
    ASSERT_TRUE(img.Create(w, h, 8));
    RGBQUAD pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = MakeRGB(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t((i * 7) & 0xFF));
    img.SetPalette(pal, 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.GetBits(h - 1 - y)[x] = std::uint8_t((x + 3 * y) & 0xFF);
}

void MakeIndexedMosaic(CTilmakDoc& doc, int w, int h)
{
    CxImage img;
    MakeIndexedMosaic(img, w, h);
    doc.SetMosaic(std::move(img));
}

QRgb IndexedColour(int x, int y)
{
    const int i = (x + 3 * y) & 0xFF;
    return qRgb(i, 255 - i, (i * 7) & 0xFF);
}

} // namespace

TEST_F(ViewTest, ZoomStopsAtOneSixteenthAndSixteenWithoutAnUpdate)
{
    MakeIndexedMosaic(doc, 8, 8);
    struct Step {
        float from;
        int nID;
        float to;
        bool bHint;
    };
    const Step steps[] = {
        {1.0f, ID_VIEW_ZOOMIN, 2.0f, true},       {8.0f, ID_VIEW_ZOOMIN, 16.0f, true},
        {16.0f, ID_VIEW_ZOOMIN, 16.0f, false},    {1.0f, ID_VIEW_ZOOMOUT, 0.5f, true},
        {0.125f, ID_VIEW_ZOOMOUT, 0.0625f, true}, {0.0625f, ID_VIEW_ZOOMOUT, 0.0625f, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << (s.nID == ID_VIEW_ZOOMIN ? " in" : " out"));
        ZoomTo(doc, s.from);
        hints.hints.clear();
        EXPECT_TRUE(ExecuteCommand([this](int id, CCmdUI* p) { return view->OnCmdMsg(id, p); }, s.nID));
        EXPECT_EQ(doc.GetZoom(), s.to);
        EXPECT_EQ(hints.hints, s.bHint ? std::vector<int>{kHintZoomChanged} : std::vector<int>{});
    }

    // The nine levels from 1/16 to 16.
    ZoomTo(doc, 1.0f);
    std::vector<float> levels;
    for (int i = 0; i < 4; ++i)
        doc.OnViewZoomOut();
    for (int i = 0; i < 10; ++i) {
        levels.push_back(doc.GetZoom());
        doc.OnViewZoomIn();
    }
    EXPECT_EQ(levels, (std::vector<float>{0.0625f, 0.125f, 0.25f, 0.5f, 1, 2, 4, 8, 16, 16}));
}

TEST_F(ViewTest, ZoomHintRepaintsAndResizesOtherHintsOnlyResize)
{
    MakeIndexedMosaic(doc, 50, 40);
    SetMapSize(3000, 2000);
    QApplication::processEvents();
    const int before = view->paints;
    view->OnUpdate(0);
    QApplication::processEvents();
    EXPECT_EQ(view->paints, before) << "hint 0 repainted";

    doc.OnViewZoomIn();
    EXPECT_EQ(view->GetTotalSize(), QSize(6000, 4000));
    QApplication::processEvents();
    EXPECT_GT(view->paints, before) << "hint 222 did not repaint";
}

TEST_F(ViewTest, ScrollSizesComeFromTheMapSizeTimesTheZoom)
{
    struct Case {
        int w, h;
        float zoom;
        QSize total; // expected; 100 x 100 means left as the initial update set it
    };
    const Case cases[] = {
        {1001, 10, 0.5f, {500, 5}},           {1000, 800, 16.0f, {16000, 12800}},
        {333, 77, 0.0625f, {20, 4}},          {0, 0, 1.0f, {100, 100}},
        {1000, 0, 1.0f, {100, 100}},          {10, 10, 0.0625f, {100, 100}},
        {20000, 20000, 1.0f, {20000, 20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.zoom);
        doc.SetMapTotal(MapAxis::Width, c.w);
        doc.SetMapTotal(MapAxis::Height, c.h);
        ZoomTo(doc, c.zoom);
        view->OnInitialUpdate();
        EXPECT_EQ(view->GetTotalSize(), QSize(100, 100)) << "the initial update sets 100 x 100";
        view->OnUpdate(0);
        EXPECT_EQ(view->GetTotalSize(), c.total);
        EXPECT_EQ(view->GetDisplayedSize(), QSize(int(c.w * double(c.zoom)), int(c.h * double(c.zoom))));
        // Default steps: a page is a tenth of the total, a line a tenth of a page.
        EXPECT_EQ(view->GetPageSize(), QSize(c.total.width() / 10, c.total.height() / 10));
        EXPECT_EQ(view->GetLineSize(), QSize(c.total.width() / 100, c.total.height() / 100));
    }
}

TEST_F(ViewTest, ResizingKeepsTheInitialSizeWhileTheMapHasNoSize)
{
    view->OnInitialUpdate();
    frame->resize(300, 200);
    QApplication::processEvents();
    frame->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(view->GetTotalSize(), QSize(100, 100));

    doc.SetMapTotal(MapAxis::Width, 1234);
    doc.SetMapTotal(MapAxis::Height, 567);
    frame->resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(view->GetTotalSize(), QSize(1234, 567)) << "a resize sets the sizes from the map";
    // The bars cover what is not visible, and a page click moves by a page, not by the view.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 1234 - view->viewport()->width());
    view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->GetScrollPosition().x(), 123);
}

TEST_F(ViewTest, PreviewLimitAtOneHundredMillionPixels)
{
    struct Case {
        int w, h;
        bool bDrawn;
    };
    const Case cases[] = {{10000, 10000, false}, {10000, 9999, true}, {100000, 1000, false}, {9999, 10000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Only the rows at the top are written: the rest stays unmapped.
        CxImage mosaic;
        ASSERT_TRUE(mosaic.Create(c.w, c.h, 8));
        RGBQUAD pal[256] = {};
        pal[200] = MakeRGB(255, 0, 0);
        mosaic.SetPalette(pal, 256);
        for (int y = 0; y < 600; ++y)
            std::memset(mosaic.GetBits(c.h - 1 - y), 200, std::size_t(std::min(c.w, 2000)));
        doc.SetMosaic(std::move(mosaic));
        SetMapSize(c.w, c.h);
        const QImage shot = Shot();
        int red = 0, dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                red += p == qRgb(255, 0, 0);
                dark += qGray(p) < 96 && y >= 100 && x >= 100 && y < 140;
            }
        if (c.bDrawn) {
            EXPECT_EQ(red, shot.width() * shot.height()) << "the mosaic fills the view";
        } else {
            EXPECT_EQ(red, 0) << "nothing of the mosaic is drawn";
            EXPECT_GT(dark, 50) << "the limit text is missing at (100, 100)";
            EXPECT_EQ(shot.pixel(99, 99), kBackground);
        }
        doc.SetMosaic(CxImage());
    }
}

TEST_F(ViewTest, MosaicPastThePreviewLimitIsDrawnFromItsLevelsAtEveryZoom)
{
    // 12,000 x 9,000 pixels, every one written with a value that changes from each pixel to the
    // next in both directions, so a pixel read from a wrong level, row or column shows.
    constexpr int W = 12000, H = 9000;
    auto value = [](std::int64_t x, std::int64_t y) {
        return std::uint8_t((x * 7 + y * 13 + (x >> 6) + (y >> 5)) & 0xFF);
    };
    CxImage mosaic;
    ASSERT_TRUE(mosaic.Create(W, H, 8));
    RGBQUAD pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = MakeRGB(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t((i * 7) & 0xFF));
    mosaic.SetPalette(pal, 256);
    for (int y = 0; y < H; ++y) {
        std::uint8_t* row = mosaic.GetBits(H - 1 - y);
        for (int x = 0; x < W; ++x)
            row[x] = value(x, y);
    }
    doc.SetMosaic(std::move(mosaic));
    SetMapSize(W, H);
    ASSERT_TRUE(doc.PrepareMosaic()); // the start page: the mosaic already has the map's size
    ASSERT_TRUE(doc.GetLevels().Matches(doc.GetImage()));
    EXPECT_LE(doc.GetLevels().GetBytes() * 3, doc.GetImage().GetSize()) << "levels within a third of the mosaic";

    for (float zoom = 0.0625f; zoom <= 16.0f; zoom *= 2.0f) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        ZoomTo(doc, zoom);
        SetMapSize(W, H);
        const QPoint scroll(std::min(view->horizontalScrollBar()->maximum(), int(W * zoom / 3) + 7),
                            std::min(view->verticalScrollBar()->maximum(), int(H * zoom / 2) + 3));
        view->ScrollToPosition(scroll);
        const QImage shot = Shot();
        int wrong = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const std::int64_t px = x + view->GetScrollPosition().x(), py = y + view->GetScrollPosition().y();
                QRgb want = kBackground;
                if (px < std::int64_t(W * zoom) && py < std::int64_t(H * zoom)) {
                    const int i = value(std::int64_t(float(px) / zoom), std::int64_t(float(py) / zoom));
                    want = qRgb(i, 255 - i, (i * 7) & 0xFF);
                }
                if (shot.pixel(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
    doc.SetMosaic(CxImage());
}

TEST_F(ViewTest, PreviewLimitHoldsWhereThePixelCountPassesThirtyTwoBits)
{
    // 65,536 x 65,536 pixels is 2^32: a 32-bit product would be 0 and the mosaic drawn. One bit
    // deep, so the (untouched) pixels take no memory.
    CxImage mosaic;
    ASSERT_TRUE(mosaic.Create(65536, 65536, 1));
    const RGBQUAD pal[2] = {MakeRGB(255, 0, 0), MakeRGB(255, 0, 0)};
    mosaic.SetPalette(pal, 2);
    doc.SetMosaic(std::move(mosaic));
    SetMapSize(65536, 65536);
    const QImage shot = Shot();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            red += shot.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(shot.pixel(0, 0), kBackground);
    doc.SetMosaic(CxImage());
}

TEST_F(ViewTest, DrawsEachZoomNearestNeighbourAndNothingBesideThePicture)
{
    struct Case {
        float zoom;
        QPoint scroll;
        QSize picture; // drawn extent
    };
    const Case cases[] = {
        {1.0f, {0, 0}, {40, 30}}, {4.0f, {0, 0}, {160, 120}},  {4.0f, {13, 7}, {160, 120}},
        {0.25f, {0, 0}, {10, 7}}, {16.0f, {5, 3}, {640, 480}},
    };
    MakeIndexedMosaic(doc, 40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scrolled " << c.scroll.x() << "," << c.scroll.y());
        ZoomTo(doc, c.zoom);
        // Map totals big enough to scroll anywhere the case needs.
        SetMapSize(2000, 2000);
        view->ScrollToPosition(c.scroll);
        const QImage shot = Shot();
        int wrong = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const int px = x + c.scroll.x(), py = y + c.scroll.y();
                QRgb want = kBackground;
                if (px < c.picture.width() && py < c.picture.height())
                    want = IndexedColour(int(float(px) / c.zoom), int(float(py) / c.zoom)); // the pixel it falls on
                if (shot.pixel(x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(ViewTest, PictureSmallerThanAPixelDrawsNothing)
{
    MakeIndexedMosaic(doc, 10, 300);
    ZoomTo(doc, 0.0625f); // 10 pixels wide becomes 0
    SetMapSize(10, 300);
    const QImage shot = Shot();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(shot.pixel(x, y), kBackground) << x << "," << y;
}

TEST_F(ViewTest, DraggingPansWithThePointerWithinTheScrollRange)
{
    SetMapSize(3000, 2500);
    const QSize visible = view->viewport()->size();
    const QPoint maxPos(3000 - visible.width(), 2500 - visible.height());
    struct Step {
        QPoint to;
        QPoint expected; // scroll position after moving there
    };
    view->ScrollToPosition(QPoint(500, 400));
    Press(QPoint(300, 200));
    EXPECT_EQ(view->GetDragAnchor(), QPoint(300, 200));
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeAllCursor);
    const Step steps[] = {
        {{250, 150}, {550, 450}},           // left and up: the picture follows
        {{400, 260}, {400, 340}},           // right and down
        {{300 + 1000, 200 + 1000}, {0, 0}}, // beyond the start: kept at 0
        {{300 - 5000, 200 - 5000}, maxPos}, // beyond the end: kept at the end
    };
    for (const Step& s : steps) {
        Move(s.to);
        EXPECT_EQ(view->GetScrollPosition(), s.expected) << "moved to " << s.to.x() << "," << s.to.y();
    }
    Release(QPoint(0, 0));
    EXPECT_EQ(view->GetDragAnchor(), QPoint(-1, -1));

    // Without a press, moving the pointer changes nothing.
    view->ScrollToPosition(QPoint(100, 100));
    Move(QPoint(10, 10), Qt::NoButton);
    Move(QPoint(200, 300), Qt::NoButton);
    EXPECT_EQ(view->GetScrollPosition(), QPoint(100, 100));
}

TEST_F(ViewTest, DragKeepsASideAtZeroWhereThePictureFitsTheFrame)
{
    // Taller than the frame, so the vertical bar takes width from the view: a picture exactly as
    // wide as the frame needs a horizontal bar in the view, yet is not wider than the frame.
    const int frameWidth = frame->width();
    SetMapSize(frameWidth, 5000);
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 0) << "the view's own bar should be shown";
    view->ScrollToPosition(QPoint(view->horizontalScrollBar()->maximum(), 0));
    Press(QPoint(200, 200));
    Move(QPoint(100, 100));
    EXPECT_EQ(view->GetScrollPosition(), QPoint(0, 100));
    Release(QPoint(100, 100));

    // One pixel wider than the frame pans.
    SetMapSize(frameWidth + 1, 5000);
    view->ScrollToPosition(QPoint(0, 0));
    Press(QPoint(200, 200));
    Move(QPoint(100, 100));
    EXPECT_EQ(view->GetScrollPosition().x(), std::min(100, view->horizontalScrollBar()->maximum()));
    Release(QPoint(100, 100));
}

TEST_F(ViewTest, CommandsFollowTheirRules)
{
    const int commands[] = {ID_VIEW_ZOOMIN,    ID_VIEW_ZOOMOUT,  ID_EDIT_CLEAR,     ID_CAPTURE_REGION,
                            ID_CAPTURE_WIZARD, ID_CAPTURE_WIDTH, ID_CAPTURE_HEIGHT, ID_CAPTURE_START};
    struct Case {
        const char* what;
        std::function<void(CTilmakDoc&)> setUp;
        bool bHandlers;
        bool enabled[8]; // in the order of commands
    };
    auto mosaic = [](CTilmakDoc& d) {
        CxImage image;
        image.Create(4, 3, 8);
        d.SetMosaic(std::move(image));
    };
    auto region = [](CTilmakDoc& d) { d.SetRegion(CRect(10, 10, 810, 610)); };
    const Case cases[] = {
        {"new document", [](CTilmakDoc&) {}, true, {0, 0, 0, 1, 1, 0, 0, 0}},
        {"mosaic", mosaic, true, {1, 1, 1, 1, 1, 0, 0, 0}},
        {"region", region, true, {0, 0, 0, 1, 1, 1, 1, 0}},
        {"region and width",
         [&](CTilmakDoc& d) {
             region(d);
             d.SetMapTotal(MapAxis::Width, 2000);
         },
         true,
         {0, 0, 0, 1, 1, 1, 1, 0}},
        {"region and both totals",
         [&](CTilmakDoc& d) {
             region(d);
             d.SetMapTotal(MapAxis::Width, 2000);
             d.SetMapTotal(MapAxis::Height, 1500);
         },
         true,
         {0, 0, 0, 1, 1, 1, 1, 1}},
        {"totals without region",
         [](CTilmakDoc& d) {
             d.SetMapTotal(MapAxis::Width, 2000);
             d.SetMapTotal(MapAxis::Height, 1500);
         },
         true,
         {0, 0, 0, 1, 1, 0, 0, 0}},
        {"inverted region",
         [](CTilmakDoc& d) { d.SetRegion(CRect(800, 10, 10, 610)); },
         true,
         {0, 0, 0, 1, 1, 0, 0, 0}},
        {"everything, but nothing opens the sheets",
         [&](CTilmakDoc& d) {
             mosaic(d);
             region(d);
             d.SetMapTotal(MapAxis::Width, 2000);
             d.SetMapTotal(MapAxis::Height, 1500);
         },
         false,
         {1, 1, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTilmakDoc fresh;
        view->SetDocument(&fresh);
        c.setUp(fresh);
        for (int nID : {ID_CAPTURE_REGION, ID_CAPTURE_WIZARD, ID_CAPTURE_WIDTH, ID_CAPTURE_HEIGHT, ID_CAPTURE_START})
            view->SetCommandHandler(nID, c.bHandlers ? std::function<void()>([] {}) : std::function<void()>());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Enabled(commands[i]), c.enabled[i]) << "command " << commands[i];
        view->SetDocument(&doc);
    }
}

TEST_F(ViewTest, ClearFreesTheMosaicAndUpdatesTheView)
{
    MakeIndexedMosaic(doc, 16, 16);
    doc.SetModifiedFlag(true);
    hints.hints.clear();
    EXPECT_TRUE(ExecuteCommand([this](int id, CCmdUI* p) { return view->OnCmdMsg(id, p); }, ID_EDIT_CLEAR));
    EXPECT_EQ(hints.hints, std::vector<int>{0}) << "new scroll sizes for no mosaic";
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.GetImage().IsValid());
    EXPECT_FALSE(Enabled(ID_EDIT_CLEAR));
    view->grab(); // paints without a mosaic
}

// A capture taken back at start replaces the picture shown: the view draws it at once, whether or
// not the new map's size changes the scroll bars.
TEST_F(ViewTest, ARecoveredCaptureIsDrawnAtOnce)
{
    std::string folder = "/tmp/tilmak-view-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    {
        // What a killed program left: its mosaic kept, and the record of it.
        CRecoveryStore killed;
        ASSERT_TRUE(killed.SetFolder(folder));
        CxImage mosaic;
        MakeIndexedMosaic(mosaic, 50, 40);
        ASSERT_TRUE(killed.Keep(mosaic));
        RecoveryState state;
        state.width = 50;
        state.height = 40;
        state.bpp = 8;
        state.palette.assign(mosaic.GetPalette(), mosaic.GetPalette() + 256);
        state.mapWidth = 50;
        state.mapHeight = 40;
        state.region = CRect(0, 0, 20, 20);
        ASSERT_TRUE(killed.Record(state));
    }
    ASSERT_TRUE(doc.SetRecoveryFolder(folder));
    QApplication::processEvents();
    const int before = view->paints;
    ASSERT_TRUE(doc.RecoverCapture());
    QApplication::processEvents();
    EXPECT_GT(view->paints, before) << "the view still shows what was there before";
    const QImage shot = Shot();
    EXPECT_EQ(shot.pixel(7, 5), IndexedColour(7, 5));
    doc.DiscardKeptCapture();
    doc.SetRecoveryFolder(std::string());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
