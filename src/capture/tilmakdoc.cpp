// The capture document's fields, geometry and life cycle, and the view commands it answers.
#include "capture/tilmakdoc.h"

#include <cctype>
#include <utility>

#include "capture/geometry.h"
#include "platform/hotkeyids.h"

CTilmakDoc::CTilmakDoc() = default;

CTilmakDoc::~CTilmakDoc()
{
    // A paste under way writes into the mosaic and its levels, which go before the paste thread.
    m_paster.Wait();
}

CTilmakDoc* CTilmakDoc::GetActiveDoc(const IActiveCaptureTarget& app)
{
    return dynamic_cast<CTilmakDoc*>(app.GetActiveDoc());
}

void CTilmakDoc::ResetNewFields()
{
    m_fZoom = 1.0f;
    m_nMode = CaptureMode::Idle;
    m_nMapWidth = 0;
    m_nMapHeight = 0;
    m_nPendingDir = 0;
    m_nDirection = 1;
    m_nPosY = 0;
    m_nPosX = 0;
    m_nAutoState = AutoCaptureState::Stopped;
    m_rcRegion = CRect();
}

void CTilmakDoc::DeleteContents()
{
    FinishPaste();
    m_nPosY = 0;
    m_nPosX = 0;
    // Black is index 0 in every standard palette, so zero bytes are black at every depth. The
    // mosaic keeps its size, so the next capture of the same map needs no new memory.
    m_image.Clear(0);
    m_levels.Clear();
    m_recovery.Remove(); // nothing left to keep
    m_bResume = false;
    m_nDirection = 1;
    m_nPendingDir = 0;
    m_nMode = CaptureMode::Idle;
    m_nAutoState = AutoCaptureState::Stopped;
    ResetCheck();
    SetModifiedFlag(false);
    CDocument::DeleteContents();
}

void CTilmakDoc::BeginCapture()
{
    m_nMode = CaptureMode::Capturing;
    const bool resume = std::exchange(m_bResume, false) && m_rcRegion == m_rcResume && m_nMapWidth == m_nResumeWidth &&
                        m_nMapHeight == m_nResumeHeight;
    m_bContinuing = resume;
    if (!resume) {
        m_nPosX = 0;
        m_nPosY = 0;
        m_nDirection = CAPDIR_RIGHT;
        m_nPendingDir = 0;
    }
    // An earlier automatic capture that ended by itself leaves the state running, and the
    // automatic-start hotkey would then do nothing; a tick it left armed must not step here.
    const bool wasRunning = IsAutoCapturing();
    m_nAutoState = AutoCaptureState::Stopped;
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->KillTimer(kAutoCaptureTimerId);
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
}

void CTilmakDoc::EndCapture()
{
    const bool wasRunning = IsAutoCapturing();
    m_nMode = CaptureMode::Idle;
    m_nPosX = 0;
    m_nPosY = 0;
    m_nDirection = CAPDIR_RIGHT;
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
}

void CTilmakDoc::BeginMeasuring(MapAxis axis)
{
    DropMeasure();
    const bool bWidth = axis == MapAxis::Width;
    m_nMode = bWidth ? CaptureMode::MeasuringWidth : CaptureMode::MeasuringHeight;
    (bWidth ? m_nPosX : m_nPosY) = 0;
    m_nDirection = bWidth ? CAPDIR_RIGHT : CAPDIR_DOWN;
}

void CTilmakDoc::ResetMeasuring(MapAxis axis)
{
    DropMeasure();
    MapTotal(axis) = 0;
    m_nPosY = 0;
    m_nPosX = 0;
    m_nDirection = axis == MapAxis::Width ? CAPDIR_RIGHT : CAPDIR_DOWN;
    m_nPendingDir = 0;
}

void CTilmakDoc::EndMeasuring()
{
    // The total the page takes stands: a drag not measured yet keeps its planned length.
    DropMeasure();
    m_nMode = CaptureMode::Idle;
    m_nPosX = 0;
    m_nDirection = CAPDIR_RIGHT;
}

bool CTilmakDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    ResetNewFields();
    FinishPaste();
    m_image.Destroy();
    m_levels.Reset();
    m_recovery.Remove();
    m_bResume = false;
    return true;
}

namespace {

// TIFF unless the name asks for PNG.
std::uint32_t SaveFormat(const std::string& path)
{
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return CXIMAGE_FORMAT_TIF;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "png" ? CXIMAGE_FORMAT_PNG : CXIMAGE_FORMAT_TIF;
}

} // namespace

void CTilmakDoc::OnBeforeSave(const std::string& path)
{
    SetSaveFailure(0, std::string());
    FinishPaste();
    m_image.PrepareSave(SaveFormat(path));
}

bool CTilmakDoc::WriteDocument(const std::string& path, CSaveProgress* pProgress)
{
    // On failure the document hands the image's reason to the framework, which decides what the
    // user is told.
    if (!m_image.Save(path.c_str(), SaveFormat(path), pProgress, m_tiffRgb)) {
        SetSaveFailure(m_image.GetLastErrno(), m_image.GetLastErrorReason());
        return false;
    }
    return true;
}

void CTilmakDoc::OnAfterSave(bool bSaved)
{
    if (bSaved) {
        SetModifiedFlag(false);
        m_recovery.Remove(); // the file holds it now
    }
}

void CTilmakDoc::OnCloseDocument()
{
    FinishPaste();
    m_image.Destroy();
    m_levels.Reset();
    m_recovery.Remove();
    CDocument::OnCloseDocument();
}

int CTilmakDoc::GetMarginX() const
{
    return static_cast<int>(capture_geometry::Margin(m_rcRegion.Width()));
}

int CTilmakDoc::GetMarginY() const
{
    return static_cast<int>(capture_geometry::Margin(m_rcRegion.Height()));
}

int CTilmakDoc::GetStepX() const
{
    return static_cast<int>(capture_geometry::StepLength(m_rcRegion.Width()));
}

int CTilmakDoc::GetStepY() const
{
    return static_cast<int>(capture_geometry::StepLength(m_rcRegion.Height()));
}

int CTilmakDoc::GetLastStepX() const
{
    return static_cast<int>(capture_geometry::LastStep(m_rcRegion.Width(), m_nMapWidth));
}

int CTilmakDoc::GetLastStepY() const
{
    return static_cast<int>(capture_geometry::LastStep(m_rcRegion.Height(), m_nMapHeight));
}

int CTilmakDoc::CanStartCapture() const
{
    return !m_rcRegion.IsRectEmpty() && m_nMapWidth != 0 && m_nMapHeight != 0;
}

int CTilmakDoc::IsCaptureComplete() const
{
    if (m_nPosX == 0 && m_nPosY == 0)
        return 1;
    // The walk reached its last tile, also where the map ended before the typed totals.
    if (m_check.walkEnded)
        return 1;
    const std::int64_t x = m_nPosX, y = m_nPosY;
    const bool bottom = y + m_rcRegion.Height() == m_nMapHeight;
    const bool left = x == 0;
    const bool right = x + m_rcRegion.Width() == m_nMapWidth;
    return bottom && (left || right);
}

void CTilmakDoc::OnViewZoomIn()
{
    if (m_fZoom < 16.0f) {
        m_fZoom *= 2.0f;
        UpdateAllViews(nullptr, kHintZoomChanged);
    }
}

void CTilmakDoc::OnViewZoomOut()
{
    if (m_fZoom > 0.0625f) {
        m_fZoom /= 2.0f;
        UpdateAllViews(nullptr, kHintZoomChanged);
    }
}

void CTilmakDoc::OnEditClear()
{
    // Freed, not only blacked out: a mosaic of the old map's size could not hold a map of another
    // shape, and its memory would stay taken until the program ends.
    DeleteContents();
    m_image.Destroy();
    m_levels.Reset();
    UpdateAllViews(nullptr, 0);
}
