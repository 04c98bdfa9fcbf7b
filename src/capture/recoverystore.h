// CRecoveryStore: keeps a running capture where a crash or a kill cannot take it. The mosaic's
// pixels live in a file of the recovery folder, mapped shared, so every paste is already in the
// file (the kernel writes the pages out whatever becomes of the program) and nothing is copied per
// tile; beside it a small record says what the pixels are and where the capture stood. The next
// start finds the record and can take the capture back as it stood.
//
// One running program owns the folder (a lock held while it runs); a second one keeps nothing,
// and a record left by a program that still runs is not offered. Failures never throw: the store
// then keeps nothing and the capture goes on as without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/rgbquad.h"
#include "platform/rect.h"

class CxImage;

// What the record keeps: the mosaic's size, depth and palette, the map's totals, the region, the
// grid position reached and its walk, and how many tiles were pasted.
struct RecoveryState {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bpp = 0;
    std::vector<RGBQUAD> palette;
    int mapWidth = 0;
    int mapHeight = 0;
    CRect region;
    int posX = 0;
    int posY = 0;
    int direction = 1;
    int pendingDir = 0;
    int tiles = 0;
};

class CRecoveryStore {
public:
    CRecoveryStore() = default;
    ~CRecoveryStore();
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    // The folder to keep captures in, made when needed; empty: keep nothing. False when it cannot
    // be used (or another running program owns it).
    bool SetFolder(const std::string& folder);
    bool IsOn() const { return m_nLock >= 0; }

    // Moves the image's pixels into the store's file unless they are there already; true when
    // they are kept. GetBits of the image changes when they move.
    bool Keep(CxImage& image);
    bool IsKept(const CxImage& image) const;
    // Replaces the record, whole, by state.
    bool Record(const RecoveryState& state);
    // The record and the pixels' file go; an image kept there keeps its pixels while it lives.
    void Remove();

    // Whether an earlier run left a capture, and what its record says.
    bool Find(RecoveryState& state) const;
    // The image made from the pixels the record describes, with its palette; kept from then on.
    bool Restore(const RecoveryState& state, CxImage& image);

    // $XDG_STATE_HOME/tilmak, else ~/.local/state/tilmak.
    static std::string DefaultFolder();

private:
    std::string PixelsPath() const { return m_folder + "/capture.pixels"; }
    std::string RecordPath() const { return m_folder + "/capture.state"; }

    std::string m_folder;
    int m_nLock = -1;
    const std::uint8_t* m_pKept = nullptr; // the pixels in the file, as the kept image shows them
    std::size_t m_nKeptBytes = 0;
};

// The record's text and back; false for a text that is not a whole record.
std::string FormatRecoveryState(const RecoveryState& state);
bool ParseRecoveryState(const std::string& text, RecoveryState& state);
