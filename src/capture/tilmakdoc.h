// CTilmakDoc: the capture document. It holds what one capture is about (the capture region over
// the map program's window, the map's total size, the capture mode, the zoom it is shown at) and
// conducts the parts that do the capture's work: the serpentine walk over the map's grid, the drag
// planner, the step checker, the settle detector, the measurer, the automatic capture's timing,
// the mosaic builder and the recovery glue. Each part keeps its own state; the document hands
// each what the others found.
//
// Only the document writes its capture state: the pages drive it through the verbs of the capture
// state (BeginCapture, BeginMeasuring, SetRegion, ...) and read it through the getters.
//
// Hotkeys and the automatic-capture timer reach it through the application's message filter
// (ICaptureTarget). It grabs the screen, drags the map program's map and arms the main window's
// timer through the platform services it is given, and captures with the settings it is given.
// A measured total is a change of the document: its views hear of it, the open size page among
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "capture/autocapture.h"
#include "capture/captureclock.h"
#include "capture/captureprogress.h"
#include "capture/capturerecovery.h"
#include "capture/capturereport.h"
#include "capture/capturesettings.h"
#include "capture/capturetarget.h"
#include "capture/dragdirection.h"
#include "capture/mapfinder.h"
#include "capture/measurer.h"
#include "capture/mosaicbuilder.h"
#include "capture/resumecheck.h"
#include "capture/settledetector.h"
#include "capture/stepchecker.h"
#include "capture/walk.h"
#include "framework/doc/document.h"
#include "imaging/mosaiclevels.h"
#include "imaging/ximage.h"
#include "platform/captureplatform.h"
#include "platform/rect.h"
#include "platform/screen.h"

// View hint sent after a zoom change: repaint and new scroll sizes.
constexpr int kHintZoomChanged = 222;
// View hints sent after each drag while measuring, with the total measured so far.
constexpr int kHintMapWidthMeasured = 223;
constexpr int kHintMapHeightMeasured = 224;
// View hint sent when a measuring drag took the map out of any overlap with where it stood (it
// glided far): how far it went is unknown, and so is the total.
constexpr int kHintMapMeasureLost = 225;

// The capture mode m_nMode. The values are those GetCaptureMode reports to the message filter.
enum class CaptureMode {
    Idle = 0,            // hotkeys and timer ticks do nothing
    Capturing = 1,       // the start page is open: snaps, steps and the serpentine walk
    MeasuringWidth = 2,  // the width page is open: drags along x add to the map's width
    MeasuringHeight = 3, // the height page is open: drags along y add to the map's height
};

// One dimension of the map: its total width or height, measured by the size page of that name.
enum class MapAxis {
    Width,
    Height,
};

class CTilmakDoc : public CDocument, public ICaptureTarget {
public:
    CTilmakDoc();
    ~CTilmakDoc() override;

    // --- Services ---
    void SetPlatform(const CapturePlatform& platform);
    const CapturePlatform& GetPlatform() const { return m_platform; }
    // The settings the capture works with, as they stand when they are given.
    void SetCaptureSettings(const CaptureSettings& settings) { m_settings = settings; }
    const CaptureSettings& GetCaptureSettings() const { return m_settings; }

    // The main frame's active document, as the application knows it; null when there is none or
    // it is not a capture document.
    static CTilmakDoc* GetActiveDoc(const IActiveCaptureTarget& app);

    // --- Document framework ---
    // The capture state back to the start and every byte of the mosaic to 0 (black), keeping its
    // size and depth; the region, the map totals and the zoom stay.
    void DeleteContents() override;
    // After the framework's own work, every field takes its value for a new document and the
    // mosaic is freed: the next map may have another size and depth.
    bool OnNewDocument() override;
    // Saving (the framework's OnSaveDocument runs these three): the mosaic as a TIFF file, or as
    // PNG where the file's name ends in ".png"; on success the document is no longer modified.
    // While the writing runs on another thread (IsSaving), hotkeys and timer ticks find the
    // document idle, so no capture changes the mosaic under the writer.
    std::uint64_t GetSaveWork() const override { return m_mosaic.GetImage().GetSize(); }
    void OnBeforeSave(const std::string& path) override;
    bool WriteDocument(const std::string& path, CSaveProgress* pProgress) override;
    void OnAfterSave(bool bSaved) override;
    // How a 24-bit mosaic is compressed in a TIFF file (JPEG unless told otherwise).
    void SetTiffRgb(TiffRgb rgb) { m_tiffRgb = rgb; }
    TiffRgb GetTiffRgb() const { return m_tiffRgb; }
    // Frees the mosaic's pixels, then the framework's close.
    void OnCloseDocument() override;

    // --- Geometry (integer pixels) ---
    int GetMarginX() const; // a tenth of the region's width, truncated
    int GetMarginY() const;
    int GetStepX() const; // the region's width less two margins: the distance between tiles
    int GetStepY() const;
    int GetLastStepX() const; // the short step that brings the last tile flush with the map's edge
    int GetLastStepY() const;

    // --- Mosaic ---
    // True when the region is not empty and both map totals are non-zero.
    bool CanStartCapture() const;
    // Makes the mosaic ready for a capture: a black canvas of exactly the map's total size at the
    // colour depth of the settings (an existing mosaic keeps its depth and its content, centred,
    // as far as it fits). Returns false when a map total is 0 and nothing was done. pState, when
    // given, says whether the mosaic really covers the map, so the caller can warn the user before
    // tiles get lost.
    bool PrepareMosaic(MosaicState* pState = nullptr);
    // True when the capture may end without a warning: nothing captured yet, or the current
    // tile is in a bottom corner of the map.
    bool IsCaptureComplete() const;
    // Copies a screen rectangle; no bitmap for an empty rectangle or a refused grab.
    std::unique_ptr<CScreenBitmap> GrabScreen(const CRect& rc) const;
    // Pastes a grabbed tile into the mosaic at the current grid position, without the margins
    // it shares with its neighbours. Sets the modified flag even when there is nothing to paste.
    // A tile that cannot be pasted (no memory for it) is marked failed in the report, and the
    // capture stops (onTileLost); the mosaic keeps every tile pasted before.
    void PasteTile(const CScreenBitmap* pBitmap);
    // The same, with the reduction and the copy on a thread of their own: the automatic capture
    // drags on while the tile goes in. Everything that reads or changes the mosaic waits for it
    // first (GetImage and GetLevels included); a paste that fails there is found then, as above.
    void PasteTileInBackground(std::shared_ptr<const CScreenBitmap> pBitmap);
    // The mosaic's reduced levels, kept up to date by every paste, for drawing it at any zoom.
    // They do not belong to the mosaic (Matches is false) when their memory could not be had.
    const CMosaicLevels& GetLevels() const { return m_mosaic.GetLevels(); }
    // A picture made elsewhere becomes the mosaic as it is; its levels are made when a capture
    // prepares it. The modified flag stays.
    void SetMosaic(CxImage image);

    // --- Keeping the capture past a crash ---
    // The folder a running capture is kept in (recoverystore.h); empty: kept nowhere. False when
    // the folder cannot be used, or another running program uses it.
    bool SetRecoveryFolder(const std::string& folder) { return m_recovery.SetFolder(folder); }
    // What an earlier run that did not end normally left of its capture.
    bool FindRecoverableCapture(RecoveryState& state) const { return m_recovery.Find(state); }
    // Takes that capture back as it stood: the mosaic, the map's totals, the region and the grid
    // position reached; modified, so it can be saved, and the next start page continues the walk
    // from where it stopped instead of from the top-left tile (unless the region or the map's
    // totals were changed meanwhile).
    bool RecoverCapture();
    // Why the last FindRecoverableCapture or RecoverCapture gave no capture back.
    RecoveryRefusal GetRecoveryRefusal() const { return m_recovery.GetRefusal(); }
    // Forgets the kept capture (saved, discarded, or the program ends normally).
    void DiscardKeptCapture() { m_recovery.Remove(); }

    // --- Dragging the map ---
    // Drags the map program's map once in direction nDirection and follows the grid position; in
    // capture mode it walks the grid in serpentine order. Returns false when the capture is
    // finished (nothing dragged).
    bool DragMap(DragDirection nDirection);

    // --- Stepping (ICaptureTarget) ---
    int GetCaptureMode() const override { return IsSaving() ? 0 : static_cast<int>(m_nMode); }
    void StartAutoCapture() override;
    void StopAutoCapture() override;
    void Step() override;
    void Snap() override;
    void Move(DragDirection nDirection) override;
    // Measuring: a grab while the map settles after a measuring drag; once it has, the total is
    // corrected by what the map really moved.
    void OnMeasureTick() override;
    // The interval the automatic-capture timer is armed with: delay seconds in milliseconds,
    // truncated, kept within 0 .. kMaxAutoCaptureIntervalMs.
    unsigned GetAutoCaptureInterval() const { return CAutoCapture::IntervalFor(m_settings.delay); }

    // --- Checking each step ---
    // What the checks found in the current (or last) capture.
    const CaptureReport& GetReport() const { return m_report; }
    // Whether the capture waits for the map to settle after each automatic drag (the settings'
    // choice).
    bool IsSettling() const { return m_settings.settle; }
    // The tiles a capture of the typed totals takes, walking the grid as planned.
    int GetPlannedTileCount() const;
    // Called when an automatic capture starts or stops, after each tile of a capture and when its
    // walk has ended, so the main window can show the progress and then the report.
    std::function<void(CaptureEvent event)> onCaptureProgress;
    // Where the capture stands now.
    CaptureProgress GetProgress() const;
    // An automatic capture is running and has not reached its last tile.
    bool IsAutoCapturing() const;
    // Called when a tile was lost for want of memory (its grab or its paste): the automatic
    // capture has stopped, the mosaic holds the tiles before. Never called from inside a paste's
    // thread.
    std::function<void()> onTileLost;

    // --- View commands the document answers ---
    void OnViewZoomIn();  // doubles the zoom up to 16
    void OnViewZoomOut(); // halves the zoom down to 1/16
    void OnEditClear();   // DeleteContents, then frees the mosaic and tells the views

    // --- Capture state ---
    // The start page opens: capture mode from the top-left tile, moving right, automatic capture
    // off, and a tick left armed by an earlier automatic capture stopped.
    void BeginCapture();
    // The last BeginCapture continued a recovered capture from where it stopped (GetPosX/Y)
    // instead of starting at the top-left tile.
    bool IsContinuingCapture() const { return m_bContinuing; }
    // Why the last grab of that capture was not pasted (CaptureEvent::NotWhereStopped; the
    // automatic capture stopped): Disagrees, it showed something else than the recovered mosaic
    // holds there; Unknown, nothing there tells (one colour), and a grab again at the same place
    // goes in unverified. Agrees: none was refused. Until one goes in, each grab is compared.
    ResumeAgreement GetResumeRefusal() const { return m_resumeRefusal; }
    bool IsResumeRefused() const { return m_resumeRefusal != ResumeAgreement::Agrees; }
    // The start page closes: idle, back at the top-left tile. The row turn and the automatic
    // state stay: a tick still armed finds the mode idle.
    void EndCapture();
    // Starts the automatic capture again from the tile whose top-left corner in the mosaic is
    // (posX, posY): brings the map back there first (each drag measured by the overlap of two
    // grabs, as a capture that lost the map does), then walks on from that tile. False when it cannot start
    // (no capture to continue, or the tile is not one of the walk's).
    bool CaptureAgainFrom(int posX, int posY);
    // The walk goes on from state (a capture taken back as it stood, a capture continued from a
    // given tile): grid position, direction and row turn.
    void RestoreWalk(const WalkState& state) { m_walk.Restore(state); }
    // A size page opens: measuring along axis from position 0 along it, moving right (down).
    void BeginMeasuring(MapAxis axis);
    // The size page's reset: the axis's total and the grid position back to 0, the direction
    // back to the page's; the mode stays.
    void ResetMeasuring(MapAxis axis);
    // A size page closes: idle, at column 0, moving right; the measured total stays.
    void EndMeasuring();
    // The capture region in screen pixels.
    void SetRegion(const CRect& rc) { m_rcRegion = rc; }
    // A typed (or measured) total of the map along axis.
    void SetMapTotal(MapAxis axis, int nTotal) { MapTotal(axis) = nTotal; }

    float GetZoom() const { return m_fZoom; }
    CaptureMode GetMode() const { return m_nMode; }
    int GetMapWidth() const { return m_nMapWidth; }
    int GetMapHeight() const { return m_nMapHeight; }
    int GetMapTotal(MapAxis axis) const { return axis == MapAxis::Width ? m_nMapWidth : m_nMapHeight; }
    DragDirection GetPendingDir() const { return m_walk.GetPendingDir(); }
    DragDirection GetDirection() const { return m_walk.GetDirection(); }
    int GetPosX() const { return m_walk.GetPosX(); }
    int GetPosY() const { return m_walk.GetPosY(); }
    // The mosaic with every tile pasted so far (waits for a paste still under way).
    const CxImage& GetImage() const { return m_mosaic.GetImage(); }
    AutoCaptureState GetAutoState() const { return m_auto.GetState(); }
    const CRect& GetRegion() const { return m_rcRegion; }

private:
    // Step's work; Step itself turns a grab or tile refused for want of memory into a lost tile.
    void StepOnce();
    void ResetNewFields();
    int& MapTotal(MapAxis axis) { return axis == MapAxis::Width ? m_nMapWidth : m_nMapHeight; }
    // The end of a serpentine capture: brings the main window to the front; returns false.
    bool Finish();
    // Forgets the previous tile and what the checks found: a new capture begins.
    void ResetCheck();
    // Checks a grab against the previous tile, corrects the position and pastes it; when the map
    // did not move, nothing is pasted and the walk goes back to before the drag, to make it again.
    // False when nothing was done with the grab and the walk must stay: a continued capture's
    // first grab that does not show what the recovered mosaic holds there.
    bool CheckAndPaste(std::unique_ptr<CScreenBitmap> grab);
    // The first grab of a continued capture against the recovered mosaic; false: refused.
    bool CheckResumed(const CScreenBitmap* grab, StepVerdict& verdict);
    std::unique_ptr<CScreenBitmap> GrabRegion();
    // A grab nowhere near the place the walk planned (or one while the map is brought back): the
    // finder says which drag brings it there, and the step waits for it; true when the grab was
    // used so and nothing is pasted. A map that cannot be found again stops the capture.
    bool FindMap(const std::shared_ptr<const CScreenBitmap>& grab, StepVerdict& v);
    void MakeFinderDrag(const FinderAction& action);
    // The step after a finder's drag, a while later.
    void ArmFinderTimer();
    // A map end the missed drags point to, taken only when a grab a while later still shows the
    // last tile: a map still gliding after the drag has not stopped.
    void ConfirmMapEnd();
    void AwaitMapEnd(DragDirection direction);
    // Arms one of the main window's timers; without a clock, the interval counts as time passed.
    void ArmTimer(int id, unsigned ms);
    void Notify(CaptureEvent event)
    {
        if (onCaptureProgress)
            onCaptureProgress(event);
    }
    // The typed totals and the region's size, as the walk sees them.
    WalkExtent TypedExtent() const;
    // Where a tile at the current grid position goes; the depth and level size tiles go in with.
    TilePlace CurrentPlace() const;
    MosaicFormat Format() const;

    // Waits for a paste under way; a paste that failed marks its tile failed and stops the capture.
    void FinishPaste();
    // A tile lost for want of memory: the automatic capture stops and the window hears of it.
    void LoseTile();
    // During a capture: the mosaic in the recovery folder and the record of where the walk stands.
    void KeepForRecovery();

    // Measuring drags: the region grabbed before each, then measured against the region once the
    // map has settled after it.
    void BeginMeasuredDrag();
    void EndMeasuredDrag(bool alongX, std::int64_t planned);
    // A measured drag moved the map otherwise than planned: the position and the total follow.
    void ApplyMeasure(const MeasureCorrection& correction);
    // Forgets a measurement still waiting, and its timer.
    void DropMeasure();

    float m_fZoom = 1.0f; // zoom factor of the view
    CaptureMode m_nMode = CaptureMode::Idle;
    int m_nMapWidth = 0; // map total size in pixels
    int m_nMapHeight = 0;
    CRect m_rcRegion;                  // capture region, screen pixels
    TiffRgb m_tiffRgb = TiffRgb::Jpeg; // how a 24-bit TIFF is compressed

    CapturePlatform m_platform;
    CaptureSettings m_settings;
    CCaptureClock m_clock;
    CSerpentineWalk m_walk;
    CStepChecker m_checker;
    CSettleDetector m_settle{m_clock};
    CMeasurer m_measurer;
    CAutoCapture m_auto;
    CaptureReport m_report;
    CMosaicBuilder m_mosaic;
    CCaptureRecovery m_recovery;
    CMapFinder m_finder;
    bool m_bFinderStep = false; // the current step's grab went to the finder: no drag on
    bool m_bConfirmEnd = false; // the map seems to end in m_endDirection: a later grab tells
    DragDirection m_endDirection = DragDirection::None;
    DragDirection m_againDirection = DragDirection::None;      // the drag that led to the tile taken again
    bool m_bTakingAgain = false;                               // the finder brings the map back to a tile taken again
    bool m_bTileLost = false;                                  // LoseTile was called (during the current step)
    bool m_bContinuing = false;                                // the last BeginCapture resumed
    bool m_bCheckResumed = false;                              // ... and its first tile has not been compared yet
    ResumeAgreement m_resumeRefusal = ResumeAgreement::Agrees; // ... and why its last grab was not pasted
};

// The hint that tells the views of a new measured total along axis.
constexpr int MapTotalMeasuredHint(MapAxis axis)
{
    return axis == MapAxis::Width ? kHintMapWidthMeasured : kHintMapHeightMeasured;
}
