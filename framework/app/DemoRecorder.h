#pragma once

#include "framework/files/Buffer.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Zorva {

class ZorvaAppBase;
struct QueuedMessage;

// A named moment of a demo, by the update tick it marks.
struct DemoMarker {
    std::string mName;
    int32_t mTick = 0;
};

// The demo of a run: while recording, every input the main loop handles and every outside
// read whose answer may differ on another run go into a bit stream with the update tick
// they happened at; replay feeds the inputs back at the same ticks and hands each read
// its recorded answer. The clock is the application's update count.
//
// Stream records start with a header: a 4-bit tick delta, a form bit (1 short) and a
// 1-bit (short) or 5-bit (long) command code; the payload follows.
//
// Reads of other threads (the loading thread's) are read live on both sides and never
// reach the stream; every stream operation still runs under mLock.
class DemoRecorder {
public:
    static constexpr uint32_t kMagic = 0x42BEEF78;
    static constexpr int32_t kVersion = 2;

    // Short-form command codes.
    static constexpr int kShortMouseMove = 0;
    static constexpr int kShortMouseButton = 1;
    // Long-form command codes.
    static constexpr int kMouseMove = 0;
    static constexpr int kActivate = 1;
    static constexpr int kSize = 2;
    static constexpr int kKeyDown = 3;
    static constexpr int kKeyUp = 4;
    static constexpr int kChar = 5;
    static constexpr int kClose = 6;
    static constexpr int kMouseEnter = 7;
    static constexpr int kMouseLeave = 8;
    static constexpr int kLoadingDone = 9;
    static constexpr int kRegistryRead = 11;
    static constexpr int kRegistryWrite = 12;
    static constexpr int kFileExists = 14;
    static constexpr int kFileRead = 15;
    static constexpr int kHttpResult = 17;
    static constexpr int kSyncBuffer = 18;
    static constexpr int kMouseWheel = 21;
    static constexpr int kVideo = 23;
    static constexpr int kFiller = 31;

    // The widest tick delta one header holds.
    static constexpr int32_t kMaxTickDelta = 15;
    // The text a replay ends with when its stream turns out cut or damaged.
    static constexpr const char* kInvalidDemoText = "Invalid demo file.";

    explicit DemoRecorder(ZorvaAppBase& app);

    // ---- The file ----
    // Writes the application's demo file (magic, version, seed, product name, markers,
    // length, stream); false when it cannot be written. Never leaves a half-written file.
    bool WriteFile();
    // Reads the demo file into the replay state and reseeds the random generator; false
    // with the error text when the file is missing, damaged or of another product.
    bool ReadFile(std::string& error);

    // ---- Recording ----
    // The tick delta of a new record, with filler records for gaps above 15 ticks.
    void WriteTimeDelta();
    void WriteLongHeader(int code);
    void WriteShortHeader(int code);
    // Records a queued window message before it is handled (what the table of records
    // names; other messages write nothing).
    void RecordMessage(const QueuedMessage& message, bool ownWindow, bool mainWindow);
    // The mouse entered (true) or left the client area.
    void RecordMouseInWindow(bool inside);
    void RecordLoadingDone();
    void RecordVideo(bool windowed, int refreshRate);

    // ---- Replay ----
    // Reads the next header when needed; true when that record is due now.
    bool ReadNextCommand();
    // Replays every input record that is due at the current update count.
    void PlayInput();
    // True while a record of the current tick is still to be replayed, so the update of
    // the tick waits. A due data record that no read took is dropped here.
    bool HoldsUpdate();
    // The first record of a replay: the screen mode and refresh rate at recording.
    void ReadVideoRecordAtStart();
    // The stream ended early or was damaged: replay runs on without input.
    bool StreamFailed() const { return !mStreamError.empty(); }
    const std::string& StreamError() const { return mStreamError; }

    // ---- Data records ----
    void SyncBuffer(Buffer& buffer);
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer, bool bypass);
    bool FileExists(const std::string& path);
    // The registry read and write of the application, through the recorder. read/write
    // do the real work.
    template <typename Read>
    bool SyncRegistryRead(uint32_t& type, uint8_t* data, uint32_t& size, Read read);
    template <typename Write>
    bool SyncRegistryWrite(Write write);
    // An HTTP transfer's result: recorded when it changed; on replay taken when the due
    // record is this transfer's. True when the result was taken from the demo.
    void RecordHttpResult(int32_t transferId, int32_t result, const std::string& content);
    bool TakeHttpResult(int32_t transferId, int32_t& result, std::string& content);

    // ---- Replay controls ----
    // A typed character during replay; true when it was a control.
    bool HandleReplayChar(char c);
    // The seconds of a "minutes:seconds" style text, folded left to right.
    static int32_t ParseJumpTime(const std::string& text);
    // The jump target for a replay time still to come of that text.
    int32_t JumpTargetForText(const std::string& text) const;

    Buffer mBuffer;
    int32_t mLastRecordTick = 0;
    bool mNeedHeader = true;
    bool mShortCommand = false;
    int32_t mCommand = 0;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    bool mLoadingDone = false;
    // Set while the application starts, before a replay has read its file: what is read
    // then is read live, recording or not, since a replay cannot take it from the stream.
    bool mHeldUntilStart = false;
    std::vector<DemoMarker> mMarkers;

private:
    // A record's payload as read, acted on outside the lock.
    struct InputRecord {
        bool isShort = false;
        int code = 0;
        int32_t a = 0;
        int32_t b = 0;
    };
    // Reads the payload of the input record of the header just read; false when the
    // stream is cut.
    bool ReadInputPayload(InputRecord& record);
    void ActOn(const InputRecord& record);
    // Skips the payload of a data record of the header just read; false when cut.
    bool SkipDataPayload();
    // Bits still unread in the stream.
    int64_t BitsLeft() const;
    bool HasBits(int64_t bits) const { return BitsLeft() >= bits; }
    // Byte counts of payloads never exceed what the stream still holds.
    bool HasBytes(int64_t bytes) const { return bytes >= 0 && BitsLeft() >= bytes * 8; }
    // The stream is cut or damaged: replay ends here.
    void FailStream();
    // The replay side of a data record: true when the next record is this read's (the
    // header read and taken); false leaves the stream alone.
    bool TakeDataHeader(int code);
    // Only the main thread's reads go through the stream: another thread's (the loading
    // thread's) fall at no fixed update, so they are read live on both sides.
    bool OnStreamThread() const;
    bool Replaying() const;
    bool Recording() const;

    ZorvaAppBase& mApp;
    std::recursive_mutex mLock;
    std::string mStreamError;
};

// The highest number n of the demo files prefix + "<n>.dmo" (prefix may start with a
// folder, the folder they live in); deletes the one with the smallest number when asked
// and at least keep of them exist. 0 when there are none.
int ManageDemoFiles(const std::string& prefix, int keep, bool deleteOldest);

// ---------------------------------------------------------------------------------------

template <typename Read>
bool DemoRecorder::SyncRegistryRead(uint32_t& type, uint8_t* data, uint32_t& size, Read read)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (Replaying()) {
        if (!TakeDataHeader(kRegistryRead))
            return false;
        if (!HasBits(1))
            return FailStream(), false;
        if (mBuffer.ReadBits(1, false) == 0)
            return false;
        if (!HasBytes(8))
            return FailStream(), false;
        const int32_t recordedType = mBuffer.ReadInt32();
        const int32_t length = mBuffer.ReadInt32();
        if (!HasBytes(length))
            return FailStream(), false;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        mBuffer.ReadBytes(bytes.data(), length);
        type = uint32_t(recordedType);
        // Never more than the caller's buffer holds; a too small buffer reads as a miss
        // with the size needed, as the registry answers it.
        if (data != nullptr && uint32_t(length) > size) {
            size = uint32_t(length);
            return false;
        }
        if (data != nullptr)
            std::copy(bytes.begin(), bytes.end(), data);
        size = uint32_t(length);
        return true;
    }
    const uint32_t capacity = size;
    const bool found = read(type, data, size);
    if (Recording()) {
        WriteLongHeader(kRegistryRead);
        mBuffer.WriteBits(found ? 1 : 0, 1);
        if (found) {
            std::vector<uint8_t> bytes;
            if (data != nullptr) {
                bytes.assign(data, data + size);
            } else {
                // A size query: the bytes are fetched for the record all the same.
                bytes.resize(size);
                uint32_t t = 0, s = size;
                if (!read(t, bytes.data(), s))
                    bytes.clear();
            }
            mBuffer.WriteInt32(int32_t(type));
            mBuffer.WriteInt32(int32_t(bytes.size()));
            mBuffer.WriteBytes(bytes.data(), int(bytes.size()));
        }
    }
    (void)capacity;
    return found;
}

template <typename Write>
bool DemoRecorder::SyncRegistryWrite(Write write)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (Replaying()) {
        if (!TakeDataHeader(kRegistryWrite))
            return false;
        if (!HasBits(1))
            return FailStream(), false;
        return mBuffer.ReadBits(1, false) != 0;
    }
    const bool done = write();
    if (Recording()) {
        WriteLongHeader(kRegistryWrite);
        mBuffer.WriteBits(done ? 1 : 0, 1);
    }
    return done;
}

} // namespace Zorva
