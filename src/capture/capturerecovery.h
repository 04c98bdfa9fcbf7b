// CCaptureRecovery: the capture's side of keeping a running capture past a crash. During a capture
// the mosaic moves into the recovery store's file and the record follows where the walk stands;
// after a crash the capture is taken back as it stood, and the next start page continues the walk
// from where the record says, whatever the pages before it did with the grid position, unless the
// region or the map's totals were changed meanwhile.
#pragma once

#include <optional>
#include <string>

#include "capture/mosaicbuilder.h"
#include "capture/recoverystore.h"
#include "capture/walk.h"
#include "platform/rect.h"

class CCaptureRecovery {
public:
    // The folder captures are kept in (recoverystore.h); empty: kept nowhere. False when it cannot
    // be used, or another running program uses it.
    bool SetFolder(const std::string& folder) { return m_store.SetFolder(folder); }
    bool IsOn() const { return m_store.IsOn(); }
    // What an earlier run that did not end normally left of its capture.
    bool Find(RecoveryState& state) const { return m_store.Find(state); }
    // Why the last Find or Recover gave no capture back.
    RecoveryRefusal GetRefusal() const { return m_store.GetRefusal(); }
    // Forgets the kept capture.
    void Remove() { m_store.Remove(); }
    // The next capture starts afresh (a tile went in: the walk goes on by the capture's own records).
    void ForgetResume() { m_bResume = false; }

    // The mosaic into the store and, in the record, where the capture stands (`where`'s mosaic
    // fields are filled in here).
    void Keep(CMosaicBuilder& mosaic, RecoveryState where);
    // The kept capture back into mosaic; its record in state. The next capture of the same region
    // and totals continues from the record's walk.
    bool Recover(CMosaicBuilder& mosaic, RecoveryState& state, const MosaicFormat& format);
    // The walk a capture that starts now with this region and these totals continues from: the
    // recovered record's, until ForgetResume. Other values than the record's forget it.
    std::optional<WalkState> TakeResume(const CRect& region, int mapWidth, int mapHeight);

private:
    CRecoveryStore m_store;
    bool m_bResume = false; // the next capture continues the recovered walk
    CRect m_rcResume;       // ... for this region and these map totals
    int m_nResumeWidth = 0;
    int m_nResumeHeight = 0;
    WalkState m_resumeWalk; // ... from this walk
};
