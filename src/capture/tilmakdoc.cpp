// The capture document's fields, geometry and life cycle, saving, and the view commands it
// answers.
#include "capture/tilmakdoc.h"

#include <cctype>
#include <optional>
#include <utility>

#include "capture/geometry.h"

CTilmakDoc::CTilmakDoc() = default;

CTilmakDoc::~CTilmakDoc()
{
    // A paste under way writes into the mosaic and its levels; a copy under way goes into the
    // store, which goes first.
    m_mosaic.Wait();
    m_mosaic.DropKeep();
}

CTilmakDoc* CTilmakDoc::GetActiveDoc(const IActiveCaptureTarget& app)
{
    return dynamic_cast<CTilmakDoc*>(app.GetActiveDoc());
}

void CTilmakDoc::SetPlatform(const CapturePlatform& platform)
{
    m_platform = platform;
    m_clock.SetSource(platform.pClock);
}

void CTilmakDoc::ResetNewFields()
{
    m_fZoom = 1.0f;
    m_nMode = CaptureMode::Idle;
    m_nMapWidth = 0;
    m_nMapHeight = 0;
    m_walk.Start(DragDirection::Right);
    m_auto.Stop();
    m_rcRegion = CRect();
}

void CTilmakDoc::DeleteContents()
{
    FinishPaste();
    m_walk.Start(DragDirection::Right);
    m_mosaic.Clear();
    m_recovery.Remove(); // nothing left to keep
    m_recovery.ForgetResume();
    m_nMode = CaptureMode::Idle;
    m_auto.Stop();
    ResetCheck();
    SetModifiedFlag(false);
    CDocument::DeleteContents();
}

void CTilmakDoc::BeginCapture()
{
    m_nMode = CaptureMode::Capturing;
    // The pages before this one move the grid position as they measure: a recovered capture goes
    // on from its record's walk whatever they did, and its first tile is compared with the
    // recovered mosaic before it goes in.
    const std::optional<WalkState> resume = m_recovery.TakeResume(m_rcRegion, m_nMapWidth, m_nMapHeight);
    m_bContinuing = resume.has_value();
    m_bCheckResumed = m_bContinuing;
    m_resumeRefusal = ResumeAgreement::Agrees;
    if (resume)
        m_walk.Restore(*resume);
    else
        m_walk.Start(DragDirection::Right);
    // An earlier automatic capture that ended by itself leaves the state running, and the
    // automatic-start hotkey would then do nothing; a tick it left armed must not step here.
    const bool wasRunning = IsAutoCapturing();
    m_auto.Stop();
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->KillTimer(kAutoCaptureTimerId);
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
}

void CTilmakDoc::EndCapture()
{
    const bool wasRunning = IsAutoCapturing();
    m_nMode = CaptureMode::Idle;
    m_walk.MoveTo(0, 0);
    m_walk.SetDirection(DragDirection::Right);
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
}

void CTilmakDoc::BeginMeasuring(MapAxis axis)
{
    DropMeasure();
    const bool bWidth = axis == MapAxis::Width;
    m_nMode = bWidth ? CaptureMode::MeasuringWidth : CaptureMode::MeasuringHeight;
    m_walk.MoveTo(bWidth ? 0 : m_walk.GetPosX(), bWidth ? m_walk.GetPosY() : 0);
    m_walk.SetDirection(bWidth ? DragDirection::Right : DragDirection::Down);
}

void CTilmakDoc::ResetMeasuring(MapAxis axis)
{
    DropMeasure();
    MapTotal(axis) = 0;
    m_walk.Start(axis == MapAxis::Width ? DragDirection::Right : DragDirection::Down);
}

void CTilmakDoc::EndMeasuring()
{
    // The total the page takes stands: a drag not measured yet keeps its planned length.
    DropMeasure();
    m_nMode = CaptureMode::Idle;
    m_walk.MoveTo(0, m_walk.GetPosY());
    m_walk.SetDirection(DragDirection::Right);
}

bool CTilmakDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    ResetNewFields();
    FinishPaste();
    m_mosaic.Free();
    m_recovery.Remove();
    m_recovery.ForgetResume();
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
    m_mosaic.PrepareSave(SaveFormat(path));
}

bool CTilmakDoc::WriteDocument(const std::string& path, CSaveProgress* pProgress)
{
    // On failure the document hands the image's reason to the framework, which decides what the
    // user is told.
    if (!m_mosaic.Save(path, SaveFormat(path), pProgress, m_tiffRgb)) {
        const CxImage& image = m_mosaic.GetImage();
        SetSaveFailure(image.GetLastErrno(), image.GetLastErrorReason());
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
    m_mosaic.Free();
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

bool CTilmakDoc::CanStartCapture() const
{
    return !m_rcRegion.IsRectEmpty() && m_nMapWidth != 0 && m_nMapHeight != 0;
}

bool CTilmakDoc::IsCaptureComplete() const
{
    const std::int64_t x = m_walk.GetPosX(), y = m_walk.GetPosY();
    if (x == 0 && y == 0)
        return true;
    // The walk reached its last tile, also where the map ended before the typed totals.
    if (m_walk.HasEnded())
        return true;
    const bool bottom = y + m_rcRegion.Height() == m_nMapHeight;
    const bool left = x == 0;
    const bool right = x + m_rcRegion.Width() == m_nMapWidth;
    return bottom && (left || right);
}

WalkExtent CTilmakDoc::TypedExtent() const
{
    return WalkExtent{m_nMapWidth, m_nMapHeight, m_rcRegion.Width(), m_rcRegion.Height()};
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
    m_mosaic.Free();
    UpdateAllViews(nullptr, 0);
}
