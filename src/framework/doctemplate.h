// CSingleDocTemplate: the single-document side of the framework: the one document of the main
// frame and the file commands around it, New, Open, Save, Save As and the question whether to
// save a modified document before it is replaced or the program ends.
//
// The document template string (newline-separated: window title, document name, name of a new
// file type, filter name, filter extension, file type id and name) gives the frame's title, the
// title of a new document and the file dialogs' filter and extension. The file dialogs and the
// initial update of the view are virtual, so tests can answer the one and observe the other.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QString>
#include <QStringList>

class CDocument;
class QWidget;

class CSingleDocTemplate {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    explicit CSingleDocTemplate(const QString& strDocStrings);
    virtual ~CSingleDocTemplate() = default;

    QString GetDocString(DocStringIndex index) const;

    // The document (not owned) and the window that owns the dialogs and message boxes.
    void SetDocument(CDocument* pDoc) { m_pDoc = pDoc; }
    CDocument* GetDocument() const { return m_pDoc; }
    void SetFrame(QWidget* pFrame) { m_pFrame = pFrame; }

    // Called after a document has been made new or opened, when the view starts over; and
    // whenever the document's title may have changed.
    std::function<void()> onInitialUpdate;
    std::function<void()> onTitleChanged;

    // The frame's caption: the document's title, a dash and the window title.
    QString GetFrameTitle() const;

    // --- Commands ---
    // File New: offers to save a modified document, then the document starts anew with the
    // document name as its title. False when the user cancelled or the document refused.
    bool OnFileNew();
    // File Open: offers to save, asks for a file, opens it. False when nothing was opened.
    bool OnFileOpen();
    // Opens path as the document, or makes a new one for an empty path, as the command line
    // does. A file that cannot be opened is reported; the document then stays as it was.
    bool OpenDocumentFile(const QString& path);
    // File Save: saves to the document's file, or asks for one as Save As does when it has none
    // or cannot be written to.
    bool OnFileSave() { return DoFileSave(); }
    // File Save As: asks for a file name and saves there; the file becomes the document's.
    bool OnFileSaveAs() { return DoSave(QString()); }

    // Asks whether to save a modified document ("将改动保存到 …？"): Yes saves (a failed or
    // cancelled save counts as Cancel), No goes on without saving. True when the caller may go
    // on; always true for an unmodified document.
    bool SaveModified();
    bool DoFileSave();
    // Saves to path, or, for an empty path, to a file the user picks (proposed: the document's
    // file, or its title with the extension). A failed save is reported ("保存文档失败。" and,
    // on the next line, the reason the document gives) and leaves the document as it was, modified.
    // A large save runs off the user-interface thread behind a modal progress dialog; its Cancel
    // leaves everything as it was, without a message.
    bool DoSave(const QString& path, bool bReplace = true);
    // From how many bytes of work (the document's GetSaveWork) a save runs with progress.
    void SetBackgroundSaveWork(std::uint64_t bytes) { m_nBackgroundSaveWork = bytes; }
    // More file types Save As offers after the document's own filter ("PNG文件 (*.png)"); the
    // extension of the filter chosen is added to a name typed without one.
    void SetExtraSaveFilters(const QStringList& filters) { m_extraSaveFilters = filters; }
    // The filter Save As starts with: 0 the document's own, 1 and on the extra ones in order. The
    // file dialog keeps the one the user picks in a save, and tells onSaveFilterChosen of it; the
    // catch-all "所有文件" leaves it as it was.
    int GetSaveFilter() const { return m_nSaveFilter; }
    void SetSaveFilter(int nFilter) { m_nSaveFilter = nFilter; }
    std::function<void(int)> onSaveFilterChosen;

    // The file dialog of Open (bOpen) or Save As: fileName holds the proposal on entry and the
    // chosen file on return. False when the user cancelled.
    virtual bool DoPromptFileName(QString& fileName, bool bOpen);

protected:
    // Save As: the filter the user picked, as GetSaveFilter counts them.
    void SaveFilterChosen(int nFilter);

    // The message box, virtual for the same reason as the dialogs.
    virtual int MessageBox(const QString& text, unsigned nType);

private:
    void TitleChanged();
    bool SaveDocument(const QString& path);

    QStringList m_docStrings;
    QStringList m_extraSaveFilters;
    int m_nSaveFilter = 0;
    // About a third of a second of saving: below it a dialog would only flash.
    std::uint64_t m_nBackgroundSaveWork = std::uint64_t(64) << 20;
    CDocument* m_pDoc = nullptr;
    QWidget* m_pFrame = nullptr;
};

// Texts of the file commands, as a Chinese program shows them.
namespace doctexts {
inline constexpr char kAskToSave[] = QT_TRANSLATE_NOOP("Tr", "将改动保存到 %1？");
inline constexpr char kFailedToSave[] = QT_TRANSLATE_NOOP("Tr", "保存文档失败。");
inline constexpr char kFailedToOpen[] = QT_TRANSLATE_NOOP("Tr", "打开文档失败。");
inline constexpr char kAllFilter[] = QT_TRANSLATE_NOOP("Tr", "所有文件 (*.*)");
inline constexpr char kOpenTitle[] = QT_TRANSLATE_NOOP("Tr", "打开");
inline constexpr char kSaveTitle[] = QT_TRANSLATE_NOOP("Tr", "另存为");
} // namespace doctexts
