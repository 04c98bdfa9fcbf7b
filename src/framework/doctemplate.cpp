#include "framework/doctemplate.h"
#include "framework/uilanguage.h"

#include <unistd.h>

#include <cerrno>

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "framework/doc/document.h"
#include "framework/messagebox.h"
#include "framework/savefailure.h"
#include "framework/saveprogressdlg.h"

namespace {

QString FromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

// The name of a file for the user: its last part.
QString FileTitle(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

CSingleDocTemplate::CSingleDocTemplate(const QString& strDocStrings) : m_docStrings(strDocStrings.split('\n')) {}

QString CSingleDocTemplate::GetDocString(DocStringIndex index) const
{
    return index < m_docStrings.size() ? m_docStrings[index] : QString();
}

QString CSingleDocTemplate::GetFrameTitle() const
{
    const QString title = m_pDoc ? FromStd(m_pDoc->GetTitle()) : QString();
    const QString window = GetDocString(windowTitle);
    return title.isEmpty() ? window : title + QStringLiteral(" - ") + window;
}

void CSingleDocTemplate::TitleChanged()
{
    if (onTitleChanged)
        onTitleChanged();
}

int CSingleDocTemplate::MessageBox(const QString& text, unsigned nType)
{
    return AfxMessageBox(text, nType, m_pFrame);
}

bool CSingleDocTemplate::OnFileNew()
{
    if (!m_pDoc || !SaveModified())
        return false;
    // A new document is called by the document name until it is saved under a file's name.
    m_pDoc->SetTitle(GetDocString(docName).toStdString());
    const bool bNew = m_pDoc->OnNewDocument();
    TitleChanged();
    if (onInitialUpdate)
        onInitialUpdate();
    return bNew;
}

bool CSingleDocTemplate::OnFileOpen()
{
    QString fileName;
    if (!DoPromptFileName(fileName, true))
        return false;
    return OpenDocumentFile(fileName);
}

bool CSingleDocTemplate::OpenDocumentFile(const QString& path)
{
    if (path.isEmpty())
        return OnFileNew();
    if (!m_pDoc)
        return false;
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    // The document is that file already: nothing to do, nothing to lose.
    if (FromStd(m_pDoc->GetPathName()) == fullPath)
        return true;
    if (!SaveModified())
        return false;

    const bool bWasModified = m_pDoc->IsModified();
    m_pDoc->SetModifiedFlag(false);
    if (!m_pDoc->OnOpenDocument(fullPath.toStdString())) {
        // The file could not be read, so the document was not touched: it stays as it was.
        m_pDoc->SetModifiedFlag(bWasModified);
        MessageBox(Tr::tr(doctexts::kFailedToOpen), MB_OK);
        return false;
    }
    TitleChanged();
    if (onInitialUpdate)
        onInitialUpdate();
    return true;
}

bool CSingleDocTemplate::SaveModified()
{
    if (!m_pDoc || !m_pDoc->IsModified())
        return true;
    const QString path = FromStd(m_pDoc->GetPathName());
    QString name = path.isEmpty() ? FromStd(m_pDoc->GetTitle()) : FileTitle(path);
    if (name.isEmpty())
        name = Tr::tr("无标题");
    switch (MessageBox(Tr::tr(doctexts::kAskToSave).arg(name), MB_YESNOCANCEL)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    default:
        return true;
    }
}

bool CSingleDocTemplate::DoFileSave()
{
    if (!m_pDoc)
        return false;
    const QString path = FromStd(m_pDoc->GetPathName());
    // A document without a file, or whose file cannot be written (read-only, or gone), is
    // saved as a new file.
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || ::access(native.constData(), W_OK) != 0)
        return DoSave(QString());
    return DoSave(path);
}

bool CSingleDocTemplate::DoSave(const QString& path, bool bReplace)
{
    if (!m_pDoc)
        return false;
    QString newName = path;
    if (newName.isEmpty()) {
        newName = FromStd(m_pDoc->GetPathName());
        if (bReplace && newName.isEmpty()) {
            // Propose the title, up to the first character a file name had better not contain,
            // with the document's extension.
            newName = FromStd(m_pDoc->GetTitle());
            static const QString kBad = QStringLiteral(" #%;/\\");
            for (qsizetype i = 0; i < newName.size(); ++i) {
                if (kBad.contains(newName[i])) {
                    newName.truncate(i);
                    break;
                }
            }
            newName += GetDocString(filterExt);
        }
        if (!DoPromptFileName(newName, false))
            return false;
    }

    // A failed save replaces nothing: the image is written to a new file that takes the old
    // one's place only once complete, so an existing file is left as it was.
    if (!SaveDocument(newName)) {
        // A cancelled save needs no message: the user knows, and nothing changed.
        if (m_pDoc->GetSaveFailure().errnum == ECANCELED)
            return false;
        QString text = Tr::tr(doctexts::kFailedToSave);
        const CDocument::SaveFailure& failure = m_pDoc->GetSaveFailure();
        const QString reason = SaveFailureText(failure.errnum, failure.text);
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        MessageBox(text, MB_OK);
        return false;
    }
    if (bReplace) {
        m_pDoc->SetPathName(QFileInfo(newName).absoluteFilePath().toStdString());
        TitleChanged();
    }
    return true;
}

bool CSingleDocTemplate::SaveDocument(const QString& path)
{
    const std::string file = path.toStdString();
    if (m_pDoc->GetSaveWork() < m_nBackgroundSaveWork)
        return m_pDoc->OnSaveDocument(file);
    m_pDoc->OnBeforeSave(file);
    CSaveProgressDlg dialog(m_pFrame, FileTitle(path));
    m_pDoc->SetSaving(true);
    const bool bSaved =
        dialog.Run([this, &file](CSaveProgress* pProgress) { return m_pDoc->WriteDocument(file, pProgress); });
    m_pDoc->SetSaving(false);
    m_pDoc->OnAfterSave(bSaved);
    return bSaved;
}

bool CSingleDocTemplate::DoPromptFileName(QString& fileName, bool bOpen)
{
    QFileDialog dialog(m_pFrame, Tr::tr(bOpen ? doctexts::kOpenTitle : doctexts::kSaveTitle));
    dialog.setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // "*.*" means every file where names have extensions; here a name may have none.
    QStringList filters = {GetDocString(filterName)};
    if (!bOpen)
        filters += m_extraSaveFilters;
    filters += Tr::tr(doctexts::kAllFilter).replace("*.*", "*");
    dialog.setNameFilters(filters);
    QString ext = GetDocString(filterExt);
    if (ext.startsWith('.'))
        ext.remove(0, 1);
    // A name typed without an extension gets the one of the filter chosen; "*" adds none, and the
    // document's own extension stays for it as before.
    const auto suffixOf = [ext](const QString& filter) {
        static const QRegularExpression kPattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)\\)"));
        const QRegularExpressionMatch match = kPattern.match(filter);
        return match.hasMatch() ? match.captured(1) : ext;
    };
    // Save As starts with the filter picked last; the catch-all is never the one remembered.
    const int nSaveFilters = 1 + static_cast<int>(m_extraSaveFilters.size());
    const QString first =
        !bOpen && m_nSaveFilter > 0 && m_nSaveFilter < nSaveFilters ? filters[m_nSaveFilter] : filters[0];
    dialog.selectNameFilter(first);
    dialog.setDefaultSuffix(suffixOf(first));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    if (!fileName.isEmpty())
        dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    if (!bOpen) {
        const int nChosen = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
        if (nChosen >= 0 && nChosen < nSaveFilters)
            SaveFilterChosen(nChosen);
    }
    return true;
}

void CSingleDocTemplate::SaveFilterChosen(int nFilter)
{
    m_nSaveFilter = nFilter;
    if (onSaveFilterChosen)
        onSaveFilterChosen(nFilter);
}
