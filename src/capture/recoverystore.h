// CRecoveryStore: keeps a running capture where a crash or a kill cannot take it. The mosaic's
// pixels live in a file of the recovery folder, mapped shared, so every paste is already in the
// file (the kernel writes the pages out whatever becomes of the program) and nothing is copied per
// tile; beside it a small record says what the pixels are and where the capture stood. The next
// start finds the record and can take the capture back as it stood.
//
// One running program owns the folder (a lock held while it runs); a second one keeps nothing,
// and a record left by a program that still runs is not offered. Failures never throw: the store
// then keeps nothing and the capture goes on as without it.
//
// The folder and its files are the user's own: a file that is a link, has another name elsewhere,
// is not a plain file or belongs to someone else is never opened for writing nor mapped; a record
// with such a file is refused as damaged.
//
// A power cut loses what the kernel had not written yet, which a kill does not. So each record is
// kept twice: at once, for a kill (the pixels are in the kernel's hands already), and, by a thread
// of the store while the capture goes on, once the pixels it counts and then itself have reached
// the disk, for a power cut, the latest every two seconds at most; waiting for the disk at every
// tile would double a tile's time. Each record says which run of the system wrote it: one from
// before the system last started is not trusted, only the one that reached the disk.
//
// Every member may be called from any thread (Keep from a job that copies a large mosaic off the
// user interface's thread, say), provided nothing else reads or writes the image Keep or Restore is
// given while they run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
    // The run of the system that wrote the record ("-" unknown); empty in a record of the first
    // form, which had none. The store fills it in.
    std::string boot;
};

// Why the last Find or Restore took no capture back.
enum class RecoveryRefusal {
    None,     // nothing was refused: there was no record, or it was taken back
    Damaged,  // a record is there but cannot be used (cut short, not a plain file of the user's own,
              // its pixels missing, too short or not a plain file of the user's own)
    DiskFull, // the pixels are there, but the disk has no room left for the pages they still lack;
              // the store keeps nothing from then on, so the capture stays for a later start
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
    bool IsOn() const;

    // Moves the image's pixels into the store's file unless they are there already; true when
    // they are kept. GetBits of the image changes when they move. A record of other pixels goes
    // first. For a large mosaic this copies every written page: run it off the user interface's
    // thread.
    bool Keep(CxImage& image);
    bool IsKept(const CxImage& image) const;
    // Replaces the record, whole, by state; the record that reaches the disk follows.
    bool Record(const RecoveryState& state);
    // Waits until the last record has reached the disk, or failed to.
    void WaitUntilDurable();
    // The record and the pixels' file go; an image kept there keeps its pixels while it lives.
    void Remove();

    // Whether an earlier run left a capture, and what its record says.
    bool Find(RecoveryState& state) const;
    // The image made from the pixels the record describes, with its palette; kept from then on.
    // The pixels' disk space is reserved first: no write to the image can then meet a full disk.
    bool Restore(const RecoveryState& state, CxImage& image);
    // Why the last Find or Restore gave no capture.
    RecoveryRefusal GetRefusal() const;

    // $XDG_STATE_HOME/tilmak, else ~/.local/state/tilmak.
    static std::string DefaultFolder();
    // Whether records are also brought to the disk (the default). Off only to measure what that
    // costs.
    static void SetDurable(bool bDurable);

private:
    // A record on its way to the disk, with the files it needs (duplicates, so they stay open
    // whatever the store does meanwhile).
    struct DurableJob {
        std::string text;
        int nPixels = -1;
        int nDir = -1;
        unsigned generation = 0;
    };

    void Close();
    // What the kept files are changes: a record on its way to the disk is for what went.
    void Forget();
    bool IsKeptLocked(const CxImage& image) const;
    void Refuse(RecoveryRefusal refusal) const { m_refusal = refusal; }
    bool ReadRecord(const char* name, RecoveryState& state, bool& bThere) const;
    void SyncLoop();
    bool WriteDurable(DurableJob& job);

    mutable std::mutex m_mutex;
    int m_nDir = -1;             // the folder, where every file of ours is opened
    unsigned long m_nDevice = 0; // the folder's file system
    int m_nLock = -1;
    int m_nPixels = -1;                    // the kept pixels' file, synced before each record
    const std::uint8_t* m_pKept = nullptr; // the pixels in the file, as the kept image shows them
    std::size_t m_nKeptBytes = 0;
    mutable RecoveryRefusal m_refusal = RecoveryRefusal::None;

    std::thread m_syncer;
    std::condition_variable m_wake;      // a record to bring to the disk, or the end
    std::condition_variable m_done;      // nothing left on its way
    std::optional<DurableJob> m_pending; // only the latest: an older one is outdated by it
    bool m_bSyncing = false;
    bool m_bHurry = false; // someone waits for the disk
    bool m_bStop = false;
    unsigned m_nGeneration = 0;
};

// The record's text and back; false for a text that is not a whole record.
std::string FormatRecoveryState(const RecoveryState& state);
bool ParseRecoveryState(const std::string& text, RecoveryState& state);
