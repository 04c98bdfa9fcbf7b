#include "app/mainframe.h"
#include "framework/uilanguage.h"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "app/capturenotice.h"
#include "app/commandtable.h"
#include "app/progresspanel.h"
#include "app/unvouchedend.h"
#include "capture/tilmakdoc.h"
#include "framework/commandbars.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "view/tilmakview.h"

namespace {

// The status-bar indicator for a lock key: a sunken pane as wide as its label, empty while the
// lock is off.
QLabel* MakeIndicator(const char* label, QWidget* pParent)
{
    auto* pPane = new QLabel(pParent);
    pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pPane->setAlignment(Qt::AlignCenter);
    const QString text = Tr::tr(label);
    pPane->setAccessibleName(text);
    pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(text) + 2 * pPane->fontMetrics().averageCharWidth());
    return pPane;
}

} // namespace

CMainFrame::CMainFrame(QWidget* pParent) : QMainWindow(pParent)
{
    // The window's size and place are the desktop's defaults for a new main window: a good part
    // of the screen, placed by the window manager.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QSize avail = pScreen->availableSize();
        resize(std::max(640, avail.width() * 3 / 4), std::max(480, avail.height() * 3 / 4));
    }
}

CMainFrame::~CMainFrame()
{
    // The view goes with the window's children; it must not outlive the document's list of
    // views, nor the document the view.
    delete m_pView;
    m_pView = nullptr;
}

bool CMainFrame::Create(CCmdTarget* pAppTarget, std::unique_ptr<CSingleDocTemplate> pTemplate)
{
    m_pAppTarget = pAppTarget;
    m_pDoc = std::make_unique<CTilmakDoc>();
    m_pTemplate = pTemplate ? std::move(pTemplate) : std::make_unique<CSingleDocTemplate>(Tr::tr(kDocTemplateStrings));
    m_pTemplate->SetDocument(m_pDoc.get());
    m_pTemplate->SetFrame(this);
    m_pTemplate->SetExtraSaveFilters({Tr::tr(kLosslessTiffFilter), Tr::tr(kPngFilter)});
    m_pTemplate->onSaveFilterChosen = [this](int nFilter) {
        // 0 and 1 are the two TIFF filters; PNG and the catch-all leave the TIFF form as it was.
        if (nFilter > 1)
            return;
        const TiffRgb rgb = nFilter == 1 ? TiffRgb::Deflate : TiffRgb::Jpeg;
        const bool bChanged = rgb != m_pDoc->GetTiffRgb();
        m_pDoc->SetTiffRgb(rgb);
        if (bChanged && onTiffRgbChosen)
            onTiffRgbChosen(rgb);
    };
    m_pTemplate->onTitleChanged = [this] { OnUpdateFrameTitle(); };
    m_pTemplate->onInitialUpdate = [this] {
        if (m_pView)
            m_pView->OnInitialUpdate();
    };

    m_pDoc->onCaptureProgress = [this](CaptureEvent event) { OnCaptureProgress(event); };
    m_pDoc->onTileLost = [this] { OnTileLost(); };

    m_pView = new CTilmakView(this);
    m_pView->SetDocument(m_pDoc.get());
    setCentralWidget(m_pView);

    // The frame's own commands: showing and hiding its bars, saving the document.
    OnCommand(ID_VIEW_TOOLBAR, [this] { m_pToolBar->setVisible(!m_pToolBar->isVisible()); });
    OnUpdateCommandUI(ID_VIEW_TOOLBAR, [this](CCmdUI& cmdUI) { cmdUI.SetCheck(m_pToolBar->isVisible()); });
    OnCommand(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    OnUpdateCommandUI(ID_VIEW_STATUS_BAR, [this](CCmdUI& cmdUI) { cmdUI.SetCheck(statusBar()->isVisible()); });
    OnCommand(ID_FILE_SAVE, [this] { m_pTemplate->OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { m_pTemplate->OnFileSaveAs(); });

    m_pBars =
        new CCommandBars(this, GetCommandTable(), [this](int nID, CCmdUI* pCmdUI) { return OnCmdMsg(nID, pCmdUI); });
    if (!CreateToolBar() || !CreateStatusBar())
        return false;
    OnUpdateFrameTitle();
    return true;
}

void CMainFrame::SetTiffRgb(TiffRgb rgb)
{
    m_pDoc->SetTiffRgb(rgb);
    m_pTemplate->SetSaveFilter(rgb == TiffRgb::Deflate ? 1 : 0);
}

bool CMainFrame::CreateToolBar()
{
    m_pToolBar =
        m_pBars->CreateToolBar(Tr::tr("工具栏"), GetToolBarButtons(), QSize(kToolBarButtonWidth, kToolBarButtonHeight));
    if (!m_pToolBar)
        return false;
    m_pToolBar->setObjectName(QStringLiteral("toolbar_0xE800"));
    m_pToolBar->setMovable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* pBar = statusBar();
    if (!pBar)
        return false;
    pBar->setObjectName(QStringLiteral("statusbar_0xE801"));
    m_pMessagePane = new QLabel(Tr::tr(kIdleMessage), pBar);
    m_pMessagePane->setObjectName(QStringLiteral("messagepane"));
    pBar->addWidget(m_pMessagePane, 1);
    const char* labels[3] = {kIndicatorCaps, kIndicatorNum, kIndicatorScroll};
    for (int i = 0; i < 3; ++i) {
        m_pIndicators[i] = MakeIndicator(labels[i], pBar);
        pBar->addPermanentWidget(m_pIndicators[i]);
    }
    UpdateIndicators();
    return true;
}

void CMainFrame::SetLockStateSource(std::function<LockState()> source)
{
    m_lockSource = std::move(source);
    if (m_lockSource && !m_pLockTimer) {
        // The locks change whichever program has the keyboard, so they are looked at a few times
        // a second rather than only on our own key events.
        m_pLockTimer = new QTimer(this);
        m_pLockTimer->setInterval(200);
        connect(m_pLockTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
        m_pLockTimer->start();
    }
    UpdateIndicators();
}

void CMainFrame::UpdateIndicators()
{
    if (!m_pIndicators[0])
        return;
    const LockState state = m_lockSource ? m_lockSource() : LockState();
    const bool on[3] = {state.bCaps, state.bNum, state.bScroll};
    const char* labels[3] = {kIndicatorCaps, kIndicatorNum, kIndicatorScroll};
    for (int i = 0; i < 3; ++i) {
        const QString text = on[i] ? Tr::tr(labels[i]) : QString();
        if (m_pIndicators[i]->text() != text)
            m_pIndicators[i]->setText(text);
    }
}

void CMainFrame::UpdateCommandUI()
{
    if (m_pBars)
        m_pBars->UpdateCommandUI();
}

bool CMainFrame::OnCmdMsg(int nID, CCmdUI* pCmdUI)
{
    if (m_pView && m_pView->OnCmdMsg(nID, pCmdUI))
        return true;
    if (CCmdTarget::OnCmdMsg(nID, pCmdUI))
        return true;
    return m_pAppTarget && m_pAppTarget->OnCmdMsg(nID, pCmdUI);
}

void CMainFrame::OnUpdateFrameTitle()
{
    if (!m_pTemplate)
        return;
    const QString title = m_pTemplate->GetFrameTitle();
    setWindowTitle(m_strProgress.isEmpty() ? title : m_strProgress + QStringLiteral(" - ") + title);
}

void CMainFrame::EnableProgressPanel(std::function<QString()> stopKeyText)
{
    m_stopKeyText = std::move(stopKeyText);
    if (!m_pPanel)
        m_pPanel = std::make_unique<CProgressPanel>();
}

void CMainFrame::OnCaptureProgress(CaptureEvent event)
{
    if (!m_pDoc)
        return;
    if (m_pPanel) {
        if (m_pDoc->IsAutoCapturing())
            m_pPanel->ShowProgress(m_pDoc->GetProgress(), m_pDoc->GetRegion(),
                                   m_stopKeyText ? m_stopKeyText() : QString());
        else
            m_pPanel->hide();
    }
    if (event == CaptureEvent::NotWhereStopped) {
        OnNotWhereStopped();
        return;
    }
    if (event == CaptureEvent::Tile) {
        const CaptureProgress progress = m_pDoc->GetProgress();
        m_strProgress = QStringLiteral("%1/%2").arg(progress.tiles).arg(progress.planned);
        OnUpdateFrameTitle();
        return;
    }
    const QString summary =
        QString::fromStdString(m_pDoc->GetReport().Summary(m_pDoc->GetMapWidth(), m_pDoc->GetMapHeight()));
    if (event == CaptureEvent::AutoStopped) {
        // The user stopped it himself and may go on with it: no box in his way, but where he looks
        // next (the status bar, the mosaic) says which part is doubtful so far.
        ShowUnvouchedSeam(summary);
        return;
    }
    if (event != CaptureEvent::Ended)
        return;
    m_strProgress.clear();
    OnUpdateFrameTitle();
    const std::optional<TilePlaceInWalk> unvouched = ShowUnvouchedSeam(summary);
    if (!unvouched) {
        if (m_pMessagePane) {
            m_pMessagePane->setText(summary.section(QLatin1Char('\n'), 0, 0));
            m_pMessagePane->setToolTip(summary);
        }
        Notify(Tr::tr("抓图完成"), summary);
        return;
    }
    Notify(Tr::tr(kUnvouchedNoticeTitle), UnvouchedNoticeBody(*unvouched, summary));
    // Not inside the step that ended the walk: a modal box there would hold up the step's return.
    if (std::exchange(m_bUnvouchedShown, true))
        return;
    const TileRecord tile = m_pDoc->GetReport().GetTiles()[static_cast<std::size_t>(unvouched->number - 1)];
    QTimer::singleShot(0, this, [this, tile, place = *unvouched] {
        const bool again = AskCaptureAgain(place);
        m_bUnvouchedShown = false;
        if (again)
            CaptureAgainFrom(tile, place);
    });
}

void CMainFrame::Notify(const QString& title, const QString& body)
{
    // The map program is in front: the user learns of the end from the desktop, or hears it.
    if (!m_pNotice) {
        m_pNotice = new CCaptureNotice(QDBusConnection::sessionBus(), this);
        m_pNotice->onActivated = [this](const QString& token) {
            if (onNoticeActivated)
                onNoticeActivated(token);
        };
    }
    m_pNotice->Notify(title, body, [] { QApplication::beep(); });
}

std::optional<TilePlaceInWalk> CMainFrame::ShowUnvouchedSeam(const QString& summary)
{
    const CaptureReport& report = m_pDoc->GetReport();
    const std::optional<std::size_t> index = report.FirstUnvouchedIndex();
    if (!index)
        return std::nullopt;
    const TilePlaceInWalk place = report.PlaceInWalk(*index);
    const QString warning = UnvouchedWarning(place);
    if (m_pMessagePane) {
        m_pMessagePane->setText(warning);
        m_pMessagePane->setToolTip(warning + QStringLiteral("\n\n") + summary);
    }
    if (m_pView)
        m_pView->ShowSeam(report.GetTiles()[*index]);
    return place;
}

void CMainFrame::CaptureAgainFrom(const TileRecord& tile, const TilePlaceInWalk& place)
{
    // The grabs need the map program in front: the window gets out of its way first, as the user
    // does before pressing the start hotkey, and the window manager is given the time to take it
    // away. The capture's end brings it back.
    showMinimized();
    QTimer::singleShot(kOutOfTheWayMs, this, [this, tile, place] {
        if (m_pDoc->CaptureAgainFrom(tile.x, tile.y))
            return;
        showNormal();
        AfxMessageBox(Tr::tr("无法从第 %1 幅起重新抓图：这次抓图已经结束。").arg(place.number), MB_OK | MB_ICONSTOP,
                      this);
    });
}

void CMainFrame::OnTileLost()
{
    // Not inside the step that lost it: a modal box there would let the next tick step meanwhile.
    // Tiles lost while it is on screen need no box of their own.
    if (std::exchange(m_bTileLostShown, true))
        return;
    QTimer::singleShot(0, this, [this] {
        AfxMessageBox(Tr::tr("内存不足，最后一幅没能抓入拼图，抓图已停止。\n\n"
                             "此前抓到的部分都还在拼图中，可以保存。请关闭其他程序释放内存后再继续抓图。"),
                      MB_OK | MB_ICONSTOP, this);
        m_bTileLostShown = false;
    });
}

void CMainFrame::OnNotWhereStopped()
{
    const char* what =
        m_pDoc->GetResumeRefusal() == ResumeAgreement::Unknown ? kCannotTellWhereText : kNotWhereStoppedText;
    const QString text = Tr::tr(what).arg(m_pDoc->GetPosX()).arg(m_pDoc->GetPosY());
    // The map program is in front during a capture: the desktop tells the user too.
    Notify(Tr::tr("抓图没有继续"), text);
    // Not inside the step: one box for grabs refused while it is on screen.
    if (std::exchange(m_bNotWhereShown, true))
        return;
    QTimer::singleShot(0, this, [this, text] {
        AfxMessageBox(text, MB_OK | MB_ICONSTOP, this);
        m_bNotWhereShown = false;
    });
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (!m_bDocumentClosed) {
        if (m_pTemplate && !m_pTemplate->SaveModified()) {
            pEvent->ignore();
            return;
        }
        if (m_pDoc)
            m_pDoc->OnCloseDocument();
        m_bDocumentClosed = true;
    }
    pEvent->accept();
    if (onClosed)
        onClosed();
}
