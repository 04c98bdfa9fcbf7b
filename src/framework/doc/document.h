// CDocument: the small document framework the capture document rests on. It keeps the modified
// flag, the document's file path and title and the views to tell about changes, and gives the
// entry points the main frame drives for New, Open, Save and Close. The document classes replace
// the operations whose default does not fit them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A view of a document; told about changes with a hint (what changed is the document's and the
// view's business).
class IDocumentView {
public:
    virtual ~IDocumentView() = default;
    virtual void OnUpdate(int nHint) = 0;
};

class CSaveProgress;

class CDocument {
public:
    CDocument() = default;
    virtual ~CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // --- Modified flag ---
    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    // --- Life cycle ---
    // Empties the document; the framework calls it before a new or opened document takes over
    // and when the document closes. By default there is nothing to empty.
    virtual void DeleteContents() {}
    // File New: DeleteContents, no path, not modified.
    virtual bool OnNewDocument();
    // File Open: the file must be readable; then DeleteContents, not modified, and the path and
    // title become the file's. Nothing is read from it unless a document reads it itself.
    virtual bool OnOpenDocument(const std::string& path);
    // Save and Save As write the document to path: OnBeforeSave, WriteDocument without progress,
    // OnAfterSave. The framework knows no file format, so by default it fails.
    virtual bool OnSaveDocument(const std::string& path);

    // --- Saves that take long ---
    // A save in three parts, so that the writing can run on another thread while the user
    // interface goes on. Whatever the save would change in the document is changed before, on
    // the user-interface thread; the writing then only reads the document; what follows a save
    // (the modified flag) comes after, on the user-interface thread again.
    // Roughly how many bytes the writing reads; a large save runs off the user-interface thread
    // with a progress dialog. 0 by default: saves are quick.
    virtual std::uint64_t GetSaveWork() const { return 0; }
    virtual void OnBeforeSave(const std::string&) {}
    // Writes the document to path, telling pProgress (may be null) of its rows; a progress that
    // answers false cancels it: it fails with ECANCELED and the file at path stays as it was.
    virtual bool WriteDocument(const std::string& path, CSaveProgress* pProgress);
    virtual void OnAfterSave(bool) {}
    // True while the writing runs on another thread: nothing may change the document meanwhile.
    bool IsSaving() const { return m_bSaving; }
    void SetSaving(bool bSaving) { m_bSaving = bSaving; }

    // Why the last save failed, for the framework to tell the user: the system's error number (0
    // when the failure was not the system's) and the writer's own text (may be empty).
    struct SaveFailure {
        int errnum = 0;
        std::string text;
    };
    const SaveFailure& GetSaveFailure() const { return m_saveFailure; }
    // Close: DeleteContents.
    virtual void OnCloseDocument();

    // --- Path and title ---
    // Sets the path and makes the file's name (without folders) the title.
    void SetPathName(const std::string& path);
    const std::string& GetPathName() const { return m_strPathName; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }

    // --- Views ---
    void AddView(IDocumentView* pView);
    void RemoveView(IDocumentView* pView);
    // Tells every view, except pSender, about a change.
    void UpdateAllViews(IDocumentView* pSender, int nHint = 0);

protected:
    void SetSaveFailure(int errnum, std::string text) { m_saveFailure = {errnum, std::move(text)}; }

private:
    SaveFailure m_saveFailure;
    bool m_bModified = false;
    std::atomic<bool> m_bSaving{false};
    std::string m_strPathName;
    std::string m_strTitle;
    std::vector<IDocumentView*> m_views;
};
