#include "capture/document.h"

#include <algorithm>
#include <fstream>

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    DeleteContents();
    SetModifiedFlag(false);
    SetPathName(path);
    return true;
}

bool CDocument::OnSaveDocument(const std::string&)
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
