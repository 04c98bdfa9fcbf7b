#include "framework/doc/document.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    // Only a plain file can be a document. A pipe would hold the open until another program
    // writes into it, a folder or a device is no picture: none of them is opened at all. The
    // open itself cannot block either, should a pipe take the file's place in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool bPlain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!bPlain)
        return false;
    DeleteContents();
    SetModifiedFlag(false);
    SetPathName(path);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    OnBeforeSave(path);
    const bool bSaved = WriteDocument(path, nullptr);
    OnAfterSave(bSaved);
    return bSaved;
}

bool CDocument::WriteDocument(const std::string&, CSaveProgress*)
{
    return false;
}

void CDocument::OnCloseDocument()
{
    DeleteContents();
}

void CDocument::SetPathName(const std::string& path)
{
    m_strPathName = path;
    const std::size_t slash = path.find_last_of('/');
    m_strTitle = slash == std::string::npos ? path : path.substr(slash + 1);
}

void CDocument::AddView(IDocumentView* pView)
{
    if (pView && std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CDocument::RemoveView(IDocumentView* pView)
{
    std::erase(m_views, pView);
}

void CDocument::UpdateAllViews(IDocumentView* pSender, int nHint)
{
    // A copy, so a view may remove itself while being told.
    const std::vector<IDocumentView*> views = m_views;
    for (IDocumentView* pView : views)
        if (pView != pSender)
            pView->OnUpdate(nHint);
}
