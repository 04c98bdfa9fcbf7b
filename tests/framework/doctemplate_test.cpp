// The document file commands: the question before a modified document is replaced or closed,
// what each answer does, Save and Save As with their proposals and the TIFF filter, Open taking
// only the file's name, and failures that are reported and keep the document modified.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "capture/tilmakdoc.h"
#include "framework/doc/document.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/savefailure.h"
#include "modalhelper.h"

namespace {

const QString kStrings =
    QString::fromUtf8("Quorvel\n地图\n抓图\nTIFF文件 (*.tif)\n.tif\nTilmak.Document\nTilmak Document");

// A document that records what the framework does with it; saving succeeds unless told not to.
class RecordingDoc : public CDocument {
public:
    std::vector<std::string> calls;
    bool bSaveSucceeds = true;

    void DeleteContents() override { calls.push_back("DeleteContents"); }
    bool OnNewDocument() override
    {
        calls.push_back("OnNewDocument");
        return CDocument::OnNewDocument();
    }
    bool OnSaveDocument(const std::string& path) override
    {
        calls.push_back("save " + path);
        if (!bSaveSucceeds)
            return false;
        SetModifiedFlag(false);
        return true;
    }
};

// The template with the user's answers scripted: message boxes answer from `answers` (OK when
// none is left), file dialogs from `files` (an empty name cancels).
class ScriptedTemplate : public CSingleDocTemplate {
public:
    ScriptedTemplate() : CSingleDocTemplate(kStrings) {}

    std::vector<QString> messages;
    std::deque<int> answers;
    std::vector<QString> proposals; // what each file dialog proposed, "open:" or "save:" first
    std::deque<QString> files;
    int initialUpdates = 0;

    bool DoPromptFileName(QString& fileName, bool bOpen) override
    {
        proposals.push_back((bOpen ? "open:" : "save:") + fileName);
        const QString answer = files.empty() ? QString() : files.front();
        if (!files.empty())
            files.pop_front();
        if (answer.isEmpty())
            return false;
        fileName = answer;
        return true;
    }

protected:
    int MessageBox(const QString& text, unsigned nType) override
    {
        messages.push_back(text);
        int answer = IDOK;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        EXPECT_EQ(nType & MB_TYPEMASK, text.startsWith("将改动") ? unsigned(MB_YESNOCANCEL) : unsigned(MB_OK));
        return answer;
    }
};

class DocTemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        tmpl.SetDocument(&doc);
        tmpl.onInitialUpdate = [this] { ++tmpl.initialUpdates; };
        ASSERT_TRUE(tmpl.OnFileNew());
        doc.calls.clear();
        tmpl.initialUpdates = 0;
    }
    QString File(const char* name) const { return dir.path() + "/" + QString::fromUtf8(name); }

    QTemporaryDir dir;
    RecordingDoc doc;
    ScriptedTemplate tmpl;
};

} // namespace

TEST_F(DocTemplateTest, NewDocumentIsCalledByTheDocumentName)
{
    EXPECT_EQ(doc.GetTitle(), "地图");
    EXPECT_EQ(tmpl.GetFrameTitle(), QStringLiteral("地图 - Quorvel"));
    EXPECT_TRUE(tmpl.OnFileNew());
    EXPECT_TRUE(tmpl.messages.empty()) << "an unmodified document is not asked about";
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"OnNewDocument", "DeleteContents"}));
    EXPECT_EQ(tmpl.initialUpdates, 1);
}

TEST_F(DocTemplateTest, ModifiedDocumentIsAskedAboutBeforeNewOpenAndClose)
{
    const std::string opened = File("old.tif").toStdString();
    std::ofstream(opened) << "x";
    struct Case {
        const char* what;
        std::function<bool()> command;
        std::deque<int> answers;
        std::deque<QString> files;
        bool bSaveSucceeds;
        bool bGoesOn; // the command went through
        bool bSaved;  // the document was written
        bool bStillModified;
        std::vector<QString> messages;
    };
    const QString ask = QStringLiteral("将改动保存到 地图？");
    const QString failed = QStringLiteral("保存文档失败。");
    auto newDoc = [this] { return tmpl.OnFileNew(); };
    auto open = [this] { return tmpl.OnFileOpen(); };
    auto close = [this] { return tmpl.SaveModified(); };
    const Case cases[] = {
        {"new, cancel", newDoc, {IDCANCEL}, {}, true, false, false, true, {ask}},
        {"new, no", newDoc, {IDNO}, {}, true, true, false, false, {ask}},
        {"new, yes", newDoc, {IDYES}, {File("a.tif")}, true, true, true, false, {ask}},
        {"new, yes, dialog cancelled", newDoc, {IDYES}, {""}, true, false, false, true, {ask}},
        {"new, yes, save fails", newDoc, {IDYES}, {File("a.tif")}, false, false, true, true, {ask, failed}},
        {"open, cancel", open, {IDCANCEL}, {QString::fromStdString(opened)}, true, false, false, true, {ask}},
        {"open, no", open, {IDNO}, {QString::fromStdString(opened)}, true, true, false, false, {ask}},
        {"open, yes, save fails",
         open,
         {IDYES},
         {QString::fromStdString(opened), File("b.tif")},
         false,
         false,
         true,
         true,
         {ask, failed}},
        {"close, cancel", close, {IDCANCEL}, {}, true, false, false, true, {ask}},
        {"close, no", close, {IDNO}, {}, true, true, false, true, {ask}},
        {"close, yes", close, {IDYES}, {File("c.tif")}, true, true, true, false, {ask}},
        {"close, yes, save fails", close, {IDYES}, {File("c.tif")}, false, false, true, true, {ask, failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmpl.OnFileNew();
        doc.SetModifiedFlag(true);
        doc.calls.clear();
        tmpl.messages.clear();
        tmpl.answers = c.answers;
        tmpl.files = c.files;
        doc.bSaveSucceeds = c.bSaveSucceeds;
        EXPECT_EQ(c.command(), c.bGoesOn);
        EXPECT_EQ(tmpl.messages, c.messages);
        const bool bSaved = std::any_of(doc.calls.begin(), doc.calls.end(),
                                        [](const std::string& s) { return s.rfind("save ", 0) == 0; });
        EXPECT_EQ(bSaved, c.bSaved);
        EXPECT_EQ(doc.IsModified(), c.bStillModified);
        if (!c.bGoesOn) {
            EXPECT_EQ(doc.GetTitle(), "地图") << "a cancelled command leaves the document as it was";
        }
    }
}

TEST_F(DocTemplateTest, OpenTakesTheFileNameAndReadsNothing)
{
    const QString path = File("世界地图.tif");
    std::ofstream(path.toStdString()) << "not a picture";
    tmpl.files = {path};
    ASSERT_TRUE(tmpl.OnFileOpen());
    EXPECT_EQ(tmpl.proposals, (std::vector<QString>{"open:"}));
    EXPECT_EQ(doc.GetTitle(), "世界地图.tif");
    EXPECT_EQ(doc.GetPathName(), path.toStdString());
    EXPECT_EQ(tmpl.GetFrameTitle(), QStringLiteral("世界地图.tif - Quorvel"));
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"DeleteContents"}));
    EXPECT_EQ(tmpl.initialUpdates, 1);

    // The same file again, even modified: nothing to do and nothing asked.
    doc.SetModifiedFlag(true);
    doc.calls.clear();
    EXPECT_TRUE(tmpl.OpenDocumentFile(path));
    EXPECT_TRUE(doc.calls.empty());
    EXPECT_TRUE(tmpl.messages.empty());

    // A file that is not there: reported, and the document (modified, not saved) stays.
    tmpl.answers = {IDNO};
    EXPECT_FALSE(tmpl.OpenDocumentFile(File("missing.tif")));
    EXPECT_EQ(tmpl.messages, (std::vector<QString>{"将改动保存到 世界地图.tif？", "打开文档失败。"}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "世界地图.tif");
}

// Only a plain file (or a link to one) becomes the document. A pipe, a folder or a device is
// refused with the open-failure message and never opened: a pipe would hang the program until
// someone wrote into it. A helper thread notices any open of the pipe by opening its other end,
// which would also free a blocked open and turn the hang into a failure.
TEST_F(DocTemplateTest, OnlyAPlainFileIsOpened)
{
    const QString plain = File("map.tif");
    std::ofstream(plain.toStdString()) << "x";
    const QString pipe = File("pipe");
    ASSERT_EQ(::mkfifo(pipe.toStdString().c_str(), 0600), 0);
    const QString folder = File("folder.tif");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::symlink(plain.toStdString().c_str(), File("to-map.tif").toStdString().c_str()), 0);
    ASSERT_EQ(::symlink(pipe.toStdString().c_str(), File("to-pipe").toStdString().c_str()), 0);

    std::atomic<bool> bDone{false}, bPipeOpened{false};
    std::thread watcher([&] {
        while (!bDone) {
            const int fd = ::open(pipe.toStdString().c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) { // only possible while somebody has the pipe open for reading
                bPipeOpened = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    struct Case {
        QString path;
        bool bOpened;
    };
    const Case cases[] = {
        {pipe, false},
        {File("to-pipe"), false},
        {folder, false},
        {QStringLiteral("/dev/null"), false},
        {File("to-map.tif"), true},
        {plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        tmpl.messages.clear();
        EXPECT_EQ(tmpl.OpenDocumentFile(c.path), c.bOpened);
        EXPECT_EQ(tmpl.messages, c.bOpened ? std::vector<QString>{} : std::vector<QString>{"打开文档失败。"});
    }
    bDone = true;
    watcher.join();
    EXPECT_FALSE(bPipeOpened);
}

TEST_F(DocTemplateTest, SaveAsksForAFileOnlyWhenThereIsNoneToWrite)
{
    struct Case {
        const char* what;
        std::string title;
        QString path; // the document's file before saving; "gone" is deleted before the save
        bool bSaveAs;
        QString proposal; // expected, when a dialog is shown
    };
    const Case cases[] = {
        {"new document", "地图", "", false, "save:地图.tif"},
        {"title with a space", "my map", "", false, "save:my.tif"},
        {"title with a hash", "a#b", "", false, "save:a.tif"},
        {"file that exists", "x.tif", File("x.tif"), false, ""},
        {"file gone meanwhile", "gone.tif", File("gone.tif"), false, "save:" + File("gone.tif")},
        {"save as, with a file", "x.tif", File("x.tif"), true, "save:" + File("x.tif")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc.SetTitle(c.title);
        if (!c.path.isEmpty()) {
            std::ofstream(c.path.toStdString()) << "old";
            doc.SetPathName(c.path.toStdString());
            if (c.path.endsWith("gone.tif"))
                std::filesystem::remove(c.path.toStdString());
        } else {
            doc.SetPathName("");
            doc.SetTitle(c.title);
        }
        tmpl.proposals.clear();
        doc.calls.clear();
        const QString chosen = File("chosen.tif");
        tmpl.files = {chosen};
        EXPECT_TRUE(c.bSaveAs ? tmpl.OnFileSaveAs() : tmpl.OnFileSave());
        if (c.proposal.isEmpty()) {
            EXPECT_TRUE(tmpl.proposals.empty());
            EXPECT_EQ(doc.calls, (std::vector<std::string>{"save " + c.path.toStdString()}));
        } else {
            EXPECT_EQ(tmpl.proposals, (std::vector<QString>{c.proposal}));
            EXPECT_EQ(doc.calls, (std::vector<std::string>{"save " + chosen.toStdString()}));
            EXPECT_EQ(doc.GetTitle(), "chosen.tif");
        }
    }
}

TEST_F(DocTemplateTest, FailedSaveOfTheMosaicIsReportedAndKeepsTheDocumentModified)
{
    CTilmakDoc mosaicDoc;
    tmpl.SetDocument(&mosaicDoc);
    ASSERT_TRUE(tmpl.OnFileNew());
    CxImage mosaic;
    ASSERT_TRUE(mosaic.Create(64, 48, 8));
    mosaicDoc.SetMosaic(std::move(mosaic));
    mosaicDoc.SetModifiedFlag(true);

    // An existing file in the way stays as it was.
    const QString existing = File("kept.tif");
    std::ofstream(existing.toStdString()) << "the user's older picture";
    ::chmod(dir.path().toLocal8Bit().constData(), 0500); // no new file can be made beside it
    const bool bRoot = ::geteuid() == 0;
    const QString target = bRoot ? File("no/such/folder/map.tif") : existing;
    tmpl.files = {target};
    EXPECT_FALSE(tmpl.OnFileSaveAs());
    ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    // The reason follows on the next line, in the interface's language.
    const QString reason = bRoot ? QStringLiteral("文件夹不存在。") : QStringLiteral("没有写入权限。");
    EXPECT_EQ(tmpl.messages, (std::vector<QString>{"保存文档失败。\n" + reason}));
    EXPECT_TRUE(mosaicDoc.IsModified());
    EXPECT_EQ(mosaicDoc.GetPathName(), "");
    EXPECT_EQ(mosaicDoc.GetTitle(), "地图");
    std::ifstream in(existing.toStdString());
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "the user's older picture");

    // Asked again on closing; this time the save works.
    tmpl.messages.clear();
    tmpl.answers = {IDYES};
    tmpl.files = {File("map")};
    EXPECT_TRUE(tmpl.SaveModified());
    EXPECT_EQ(tmpl.messages, (std::vector<QString>{"将改动保存到 地图？"}));
    EXPECT_FALSE(mosaicDoc.IsModified());
    EXPECT_TRUE(std::filesystem::exists(File("map").toStdString()));
    tmpl.SetDocument(&doc);
}

// Save As offers TIFF first (the default) and the extra types after it; a name typed without an
// extension gets the one of the filter chosen. Open offers only the document's own type.
TEST(DocTemplateDialog, FileDialogOffersTheTiffFilterAndAddsTheExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = QStringLiteral("PNG文件 (*.png)");
    struct Case {
        const char* what;
        bool bOpen;
        QString chosenFilter; // empty: the one the dialog starts with
        QString typed;
        QStringList filters;
        QString file;
    };
    const Case cases[] = {
        {"save, default", false, "", "世界地图", {"TIFF文件 (*.tif)", png, "所有文件 (*)"}, "世界地图.tif"},
        {"save, png", false, png, "世界地图", {"TIFF文件 (*.tif)", png, "所有文件 (*)"}, "世界地图.png"},
        {"save, png typed", false, "", "世界地图.png", {"TIFF文件 (*.tif)", png, "所有文件 (*)"}, "世界地图.png"},
        {"save, all files", false, "所有文件 (*)", "map", {"TIFF文件 (*.tif)", png, "所有文件 (*)"}, "map.tif"},
        {"open", true, "", "old.tif", {"TIFF文件 (*.tif)", "所有文件 (*)"}, "old.tif"},
    };
    std::ofstream((dir.path() + "/old.tif").toStdString()) << "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSingleDocTemplate tmpl(kStrings);
        tmpl.SetExtraSaveFilters({png});
        QStringList filters;
        QString suffix, title;
        bool bSave = false;
        WhenModal<QFileDialog>([&](QFileDialog* pDialog) {
            filters = pDialog->nameFilters();
            title = pDialog->windowTitle();
            bSave = pDialog->acceptMode() == QFileDialog::AcceptSave;
            pDialog->setDirectory(dir.path());
            if (!c.chosenFilter.isEmpty()) {
                pDialog->selectNameFilter(c.chosenFilter);
                emit pDialog->filterSelected(c.chosenFilter); // as the dialog does when the user picks it
            }
            pDialog->selectFile(c.typed);
            static_cast<QDialog*>(pDialog)->accept(); // QFileDialog's own accept, through its base
        });
        QString fileName = c.bOpen ? QString() : QStringLiteral("地图.tif");
        ASSERT_TRUE(tmpl.DoPromptFileName(fileName, c.bOpen));
        EXPECT_EQ(filters, c.filters);
        EXPECT_EQ(title, c.bOpen ? "打开" : "另存为");
        EXPECT_EQ(bSave, !c.bOpen);
        EXPECT_EQ(fileName, dir.path() + "/" + c.file);
    }
}

// Save As starts with the filter picked last (the one the program remembers), and hears of each
// pick of a save filter; the catch-all "所有文件" is never remembered.
TEST(DocTemplateDialog, SaveAsStartsWithTheFilterPickedLast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tiff = QStringLiteral("TIFF文件 (*.tif)"), lossless = QStringLiteral("无损TIFF (*.tif)"),
                  png = QStringLiteral("PNG文件 (*.png)"), all = QStringLiteral("所有文件 (*)");
    struct Case {
        const char* what;
        int start;     // the filter remembered
        QString pick;  // empty: the one the dialog starts with
        QString first; // the filter the dialog starts with
        int heard;     // what onSaveFilterChosen hears, -1 nothing
        int after;     // GetSaveFilter afterwards
        QString file;
    };
    const Case cases[] = {
        {"nothing remembered, kept", 0, "", tiff, 0, 0, "map.tif"},
        {"nothing remembered, lossless picked", 0, lossless, tiff, 1, 1, "map.tif"},
        {"lossless remembered, kept", 1, "", lossless, 1, 1, "map.tif"},
        {"lossless remembered, plain picked", 1, tiff, lossless, 0, 0, "map.tif"},
        {"lossless remembered, all files picked", 1, all, lossless, -1, 1, "map.tif"},
        {"png remembered", 2, "", png, 2, 2, "map.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSingleDocTemplate tmpl(kStrings);
        tmpl.SetExtraSaveFilters({lossless, png});
        tmpl.SetSaveFilter(c.start);
        int heard = -1;
        tmpl.onSaveFilterChosen = [&heard](int nFilter) { heard = nFilter; };
        QString first;
        WhenModal<QFileDialog>([&](QFileDialog* pDialog) {
            first = pDialog->selectedNameFilter();
            pDialog->setDirectory(dir.path());
            if (!c.pick.isEmpty()) {
                pDialog->selectNameFilter(c.pick);
                emit pDialog->filterSelected(c.pick);
            }
            pDialog->selectFile(QStringLiteral("map"));
            static_cast<QDialog*>(pDialog)->accept();
        });
        QString fileName = QStringLiteral("地图.tif");
        ASSERT_TRUE(tmpl.DoPromptFileName(fileName, false));
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(tmpl.GetSaveFilter(), c.after);
        EXPECT_EQ(fileName, dir.path() + "/" + c.file);
    }
}

TEST(SaveFailureText, CommonErrorsInChineseOthersAsTheSystemOrTheLibrarySaysThem)
{
    struct Case {
        int errnum;
        std::string text;
        QString shown;
    };
    const Case cases[] = {
        {ENOSPC, "", QStringLiteral("磁盘已满。")},
        {EFBIG, "cannot write x.tif: File too large", QStringLiteral("文件超出了允许的大小。")},
        {EACCES, "", QStringLiteral("没有写入权限。")},
        {ENOENT, "", QStringLiteral("文件夹不存在。")},
        {EROFS, "", QStringLiteral("磁盘是只读的。")},
        {EXDEV, "", QString::fromLocal8Bit(std::strerror(EXDEV))},
        {0, "JPEGLib: Bogus input colorspace", QStringLiteral("JPEGLib: Bogus input colorspace")},
        {0, "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errnum);
        EXPECT_EQ(SaveFailureText(c.errnum, c.text), c.shown);
    }
}
