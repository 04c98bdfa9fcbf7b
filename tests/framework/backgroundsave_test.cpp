// Saving a large mosaic off the user-interface thread: the progress dialog shows the rows and the
// time still needed, the window repaints meanwhile, hotkeys find the document idle, Cancel leaves
// the old file exactly as it was and nothing beside it, and a save that runs to its end writes
// the same bytes as a save on the user-interface thread.
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "capture/tilmakdoc.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/saveprogressdlg.h"
#include "imaging/atomicfile.h"
#include "imaging/palettes.h"
#include "imaging/saveprogress.h"
#include "modalhelper.h"

namespace {

const QString kStrings =
    QString::fromUtf8("Quorvel\n地图\n抓图\nTIFF文件 (*.tif)\n.tif\nTilmak.Document\nTilmak Document");

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const QString& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.toLocal8Bit().constData())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// A mosaic of the given depth with a pattern in every row, as a capture leaves it.
void FillMosaic(CxImage& img, std::int64_t w, std::int64_t h, std::uint32_t bpp)
{
    ASSERT_TRUE(img.Create(w, h, bpp));
    if (bpp == 1) {
        img.SetPalette(StandardPalette(1), 2); // black first: the TIFF save swaps it
    } else if (bpp == 8) {
        img.SetPalette(StandardPalette(8), 256);
    }
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(y);
        for (std::size_t i = 0; i < img.GetEffWidth(); ++i)
            row[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(y) * 13) ^ (i >> 3));
    }
}

CxImage FilledMosaic(std::int64_t w, std::int64_t h, std::uint32_t bpp)
{
    CxImage img;
    FillMosaic(img, w, h, bpp);
    return img;
}

// The template with every save large enough for the progress dialog, and message boxes recorded.
class BackgroundTemplate : public CSingleDocTemplate {
public:
    BackgroundTemplate() : CSingleDocTemplate(kStrings) { SetBackgroundSaveWork(0); }
    std::vector<QString> messages;

protected:
    int MessageBox(const QString& text, unsigned) override
    {
        messages.push_back(text);
        return IDOK;
    }
};

// Holds the writing at one row until the dialog's progress answers Cancel (ten seconds at most).
class HeldDoc : public CTilmakDoc {
public:
    std::int64_t holdAt = 0;
    std::atomic<bool> held{false};

    bool WriteDocument(const std::string& path, CSaveProgress* pProgress) override
    {
        class Gate : public CSaveProgress {
        public:
            Gate(HeldDoc& doc, CSaveProgress* pOuter) : m_doc(doc), m_pOuter(pOuter) {}
            bool OnRows(std::int64_t done, std::int64_t total) override
            {
                if (done != m_doc.holdAt)
                    return m_pOuter->OnRows(done, total);
                m_doc.held = true;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (m_pOuter->OnRows(done, total) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return m_pOuter->OnRows(done, total);
            }

        private:
            HeldDoc& m_doc;
            CSaveProgress* m_pOuter;
        } gate(*this, pProgress);
        return CTilmakDoc::WriteDocument(path, &gate);
    }
};

// A window that counts its paints.
class PaintCounter : public QWidget {
public:
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::darkGreen);
        ++paints;
    }
};

// Polls every 10 ms on the user-interface thread until ready() holds (or ten seconds pass), then
// runs then().
void When(std::function<bool()> ready, std::function<void()> then)
{
    auto* pTimer = new QTimer;
    auto start = std::chrono::steady_clock::now();
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, ready, then, start] {
        if (!ready() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            return;
        pTimer->stop();
        pTimer->deleteLater();
        then();
    });
    pTimer->start(10);
}

class BackgroundSave : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        CAtomicFile::SetUnnamedAllowed(GetParam());
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { CAtomicFile::SetUnnamedAllowed(true); }
    QString File(const char* name) const { return dir.path() + "/" + QString::fromUtf8(name); }

    QTemporaryDir dir;
};

INSTANTIATE_TEST_SUITE_P(TempFile, BackgroundSave, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Unnamed" : "Named"; });

} // namespace

TEST_P(BackgroundSave, ProgressWhileTheWindowRepaintsAndCancelLeavesTheOldFile)
{
    HeldDoc doc;
    doc.holdAt = 120;
    BackgroundTemplate tmpl;
    tmpl.SetDocument(&doc);
    ASSERT_TRUE(tmpl.OnFileNew());
    doc.SetMosaic(FilledMosaic(640, 480, 8));
    doc.BeginCapture();
    doc.SetModifiedFlag(true);
    const QString path = File("map.tif");
    std::ofstream(path.toStdString()) << "the user's older picture";

    PaintCounter window;
    window.resize(200, 100);
    window.show();
    tmpl.SetFrame(&window);

    QString rowsText;
    int modeWhileSaving = -1;
    bool bRepainted = false;
    WhenModal<QDialog>([&](QDialog* pWindow) {
        auto* pDialog = dynamic_cast<CSaveProgressDlg*>(pWindow);
        ASSERT_NE(pDialog, nullptr);
        // Held at row 120 of 480 for over a second: the rows and an estimate are shown.
        When([pDialog] { return pDialog->GetRowsText().contains(QStringLiteral("，还需约")); },
             [&, pDialog] {
                 rowsText = pDialog->GetRowsText();
                 modeWhileSaving = doc.GetCaptureMode();
                 const int before = window.paints;
                 window.update();
                 When([&window, before] { return window.paints > before; },
                      [&, pDialog] {
                          bRepainted = window.paints > before;
                          pDialog->findChild<QPushButton*>()->click();
                      });
             });
    });
    EXPECT_FALSE(tmpl.DoSave(path));
    EXPECT_TRUE(doc.held);
    EXPECT_TRUE(rowsText.startsWith(QStringLiteral("已写入 120 / 480 行，还需约 "))) << rowsText.toStdString();
    EXPECT_EQ(modeWhileSaving, 0) << "hotkeys and timer ticks must find the document idle while it is written";
    EXPECT_EQ(doc.GetCaptureMode(), int(CaptureMode::Capturing));
    EXPECT_TRUE(bRepainted);
    EXPECT_TRUE(tmpl.messages.empty()) << "a cancelled save needs no message";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), "");
    EXPECT_EQ(ReadAll(path.toStdString()), "the user's older picture");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"map.tif"});
}

TEST_P(BackgroundSave, WritesTheSameBytesAsASaveOnTheWindowsThread)
{
    struct Case {
        std::uint32_t bpp;
        const char* name;
        TiffRgb rgb = TiffRgb::Jpeg;
    };
    const Case cases[] = {{1, "one.tif"},
                          {4, "four.tif"},
                          {8, "eight.tif"},
                          {24, "rgb.tif"},
                          {8, "eight.png"},
                          {24, "rgb.png"},
                          {24, "lossless.tif", TiffRgb::Deflate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTilmakDoc doc;
        BackgroundTemplate tmpl;
        tmpl.SetDocument(&doc);
        ASSERT_TRUE(tmpl.OnFileNew());
        doc.SetMosaic(FilledMosaic(203, 157, c.bpp));
        doc.SetModifiedFlag(true);
        doc.SetTiffRgb(c.rgb);
        CxImage copy = doc.GetImage();
        const std::string direct = File("direct").toStdString() + c.name;
        ASSERT_TRUE(copy.Save(direct.c_str(),
                              std::string(c.name).ends_with(".png") ? CXIMAGE_FORMAT_PNG : CXIMAGE_FORMAT_TIF, nullptr,
                              c.rgb));
        const QString path = File(c.name);
        ASSERT_TRUE(tmpl.DoSave(path));
        EXPECT_EQ(ReadAll(path.toStdString()), ReadAll(direct));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(doc.GetTitle(), c.name);
        EXPECT_TRUE(tmpl.messages.empty());
    }
}
