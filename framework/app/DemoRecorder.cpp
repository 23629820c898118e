/*
 * Records an application run as a compact bit stream and plays it back into the same application.
 * While recording, window messages and the results of outside reads (files, HTTP transfers, shared
 * buffers) are appended to mBuffer. Each record sits behind a header holding the update ticks
 * since the record before. WriteFile stores the seed, product name, markers, length and stream. On
 * replay, ReadFile loads the file, PlayInput hands the input records due at the current update to
 * the widgets, and each data read takes its own record back in place of the real source. One
 * recursive mutex guards the stream, because these methods call one another while holding it.
 */
#include "framework/app/DemoRecorder.h"

#include "framework/app/AppProperties.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/audio/SoundManager.h"
#include "framework/files/MersenneTwister.h"
#include "framework/files/PakInterface.h"
#include "framework/files/StringFunctions.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/files/AtomicFileWriter.h"
#include "platform/files/FileSystem.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace Zorva {

namespace {

// Little-endian, low byte first: the order in which FileBytes reads the values back.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A reader over the bytes of the whole file, every read checked against its end.
struct FileBytes {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    size_t Left() const { return bytes.size() - pos; }
    // Each read fails without moving when fewer bytes are left than it needs, so a truncated file
    // is caught before any byte past its end is touched.
    bool U32(uint32_t& v)
    {
        if (Left() < 4)
            return false;
        v = uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8 | uint32_t(bytes[pos + 2]) << 16
            | uint32_t(bytes[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    bool U16(uint32_t& v)
    {
        if (Left() < 2)
            return false;
        v = uint32_t(bytes[pos]) | uint32_t(bytes[pos + 1]) << 8;
        pos += 2;
        return true;
    }
};

// Windows separators become the disk's own.
std::string DiskPath(std::string path)
{
    // Example: "demos\run3.dmo" becomes "demos/run3.dmo".
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool ReadWholeDiskFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(DiskPath(path).c_str(), "rb");
    if (file == nullptr)
        return false;
    // The size comes from seeking to the end. A failed seek or tell, or a short read, gives false.
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

} // namespace

DemoRecorder::DemoRecorder(ZorvaAppBase& app) : mApp(app) {}

bool DemoRecorder::OnStreamThread() const
{
    // While no main thread id is recorded, every thread counts as the stream's thread. After that,
    // reads and records made on other threads do not touch the stream.
    return mApp.mMainThreadId == std::thread::id() || std::this_thread::get_id() == mApp.mMainThreadId;
}

bool DemoRecorder::Replaying() const
{
    // While mHeldUntilStart is set, neither replay nor recording is active, so reads go to their
    // real sources and nothing is written.
    return mApp.mDemoPlaying && !mHeldUntilStart && OnStreamThread();
}

bool DemoRecorder::Recording() const
{
    return mApp.mDemoRecording && !mHeldUntilStart && OnStreamThread();
}

// ---------------------------------------------------------------------------------------
// The file

bool DemoRecorder::WriteFile()
{
    // The layout, all little-endian: magic, version, seed, a 16-bit name length and the name, a
    // 32-bit size of the marker block and the block, the 32-bit update count as the replay length,
    // then the bit stream.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<uint8_t> out;
    PutU32(out, kMagic);
    PutU32(out, uint32_t(kVersion));
    PutU32(out, uint32_t(mApp.mRandomSeed));
    const std::string& name = mApp.mProductName;
    // A longer name is cut to 65535 bytes so its length fits in two bytes.
    const size_t nameLength = std::min<size_t>(name.size(), 0xFFFF);
    out.push_back(uint8_t(nameLength));
    out.push_back(uint8_t(nameLength >> 8));
    out.insert(out.end(), name.begin(), name.begin() + std::ptrdiff_t(nameLength));

    Buffer markers;
    markers.WriteInt32(int32_t(mMarkers.size()));
    for (const DemoMarker& marker : mMarkers) {
        markers.WriteString(marker.mName);
        markers.WriteInt32(marker.mTick);
    }
    PutU32(out, uint32_t(markers.GetSize()));
    if (markers.GetSize() > 0)
        out.insert(out.end(), markers.GetData(), markers.GetData() + markers.GetSize());

    // The update count at the time of writing becomes the replay's length in updates, read back
    // into mDemoLength.
    PutU32(out, uint32_t(mApp.mUpdateCount));
    if (mBuffer.GetSize() > 0)
        out.insert(out.end(), mBuffer.GetData(), mBuffer.GetData() + mBuffer.GetSize());

    // Begin, Write and Commit all go through the atomic writer. On any failure the writer is
    // abandoned and false is returned.
    Platform::AtomicFileWriter writer(DiskPath(mApp.mDemoFileName));
    if (!writer.Begin() || !writer.Write(out.data(), out.size()) || !writer.Commit()) {
        writer.Abandon();
        return false;
    }
    return true;
}

bool DemoRecorder::ReadFile(std::string& error)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    std::vector<uint8_t> bytes;
    if (!ReadWholeDiskFile(mApp.mDemoFileName, bytes)) {
        error = "Demo file not found: " + mApp.mDemoFileName;
        return false;
    }
    const std::string invalid = kInvalidDemoText;
    FileBytes in{bytes};
    uint32_t magic = 0, version = 0, seed = 0, nameLength = 0;
    // A file too short for its header, or one with a different magic, gets the same invalid-file
    // text.
    if (!in.U32(magic) || magic != kMagic) {
        error = invalid;
        return false;
    }
    if (!in.U32(version) || !in.U32(seed) || !in.U16(nameLength)) {
        error = invalid;
        return false;
    }
    // The recorded seed restarts both the program's own generator and the C library's, so replayed
    // random choices follow the recording.
    mApp.mRandomSeed = int32_t(seed);
    SeedRandom(seed);
    std::srand(seed);
    nameLength = std::min<uint32_t>(nameLength, 255);
    if (in.Left() < nameLength) {
        error = invalid;
        return false;
    }
    const std::string name(bytes.begin() + std::ptrdiff_t(in.pos), bytes.begin() + std::ptrdiff_t(in.pos + nameLength));
    in.pos += nameLength;
    // A file recorded for another product is refused, and the error names that product.
    if (name != mApp.mProductName) {
        error = "This demo file appears to be for '" + name + "'";
        return false;
    }

    mMarkers.clear();
    // Version 1 files have no marker block; their stream length follows the name directly.
    if (version > 1) {
        uint32_t blockSize = 0;
        // The block must leave at least one byte after it, so a size equal to what is left is
        // rejected as well.
        if (!in.U32(blockSize) || uint64_t(blockSize) >= in.Left()) {
            error = invalid;
            return false;
        }
        Buffer block;
        block.SetData(bytes.data() + in.pos, int(blockSize));
        in.pos += blockSize;
        block.RewindRead();
        const int32_t count = block.ReadInt32();
        // Each marker takes at least six bytes: a count beyond that cannot be met.
        while (count > 0 && int32_t(mMarkers.size()) < count && !block.AtEnd()) {
            if (block.GetDataBitSize() - block.GetReadBitPos() < 6 * 8)
                break;
            DemoMarker marker;
            marker.mName = block.ReadString();
            if (block.GetDataBitSize() - block.GetReadBitPos() < 4 * 8)
                break;
            marker.mTick = block.ReadInt32();
            mMarkers.push_back(marker);
        }
        // A negative count, or fewer markers than counted, rejects the whole file and drops the
        // partly read list.
        if (count < 0 || int32_t(mMarkers.size()) < count) {
            mMarkers.clear();
            error = invalid;
            return false;
        }
    }
    uint32_t length = 0;
    // The stream must hold at least one byte, and its size in bits must fit in an int, because the
    // buffer's read positions are counted in bits as int.
    if (!in.U32(length) || in.Left() < 1 || in.Left() > size_t(std::numeric_limits<int>::max() / 8)) {
        error = invalid;
        return false;
    }
    mApp.mDemoLength = int32_t(length);
    mBuffer.Clear();
    mBuffer.SetData(bytes.data() + in.pos, int(in.Left()));
    mBuffer.RewindRead();
    mLastRecordTick = 0;
    // Replay begins by reading the first header, with record ticks counted from 0.
    mNeedHeader = true;
    mLoadingDone = false;
    mStreamError.clear();
    return true;
}

// ---------------------------------------------------------------------------------------
// Recording

void DemoRecorder::WriteTimeDelta()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // The delta field of a header is 4 bits, so a longer gap is split into filler records of
    // kMaxTickDelta ticks each. Example: a gap of twice kMaxTickDelta plus 3 writes two fillers,
    // then the real record with a delta of 3.
    while (mApp.mUpdateCount - mLastRecordTick > kMaxTickDelta) {
        mBuffer.WriteBits(uint32_t(kMaxTickDelta), 4);
        mBuffer.WriteBits(0, 1);
        mBuffer.WriteBits(uint32_t(kFiller), 5);
        mLastRecordTick += kMaxTickDelta;
    }
    // A clock that went back (never in one run) counts as no time.
    const int32_t delta = std::max(0, mApp.mUpdateCount - mLastRecordTick);
    mBuffer.WriteBits(uint32_t(delta), 4);
    // Taking the larger value keeps mLastRecordTick from ever moving back.
    mLastRecordTick = std::max(mLastRecordTick, mApp.mUpdateCount);
}

void DemoRecorder::WriteLongHeader(int code)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    WriteTimeDelta();
    mBuffer.WriteBits(0, 1);
    // A long header is 10 bits: 4 of delta, a 0 flag and a 5-bit code.
    mBuffer.WriteBits(uint32_t(code), 5);
}

void DemoRecorder::WriteShortHeader(int code)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    WriteTimeDelta();
    mBuffer.WriteBits(1, 1);
    // A short header is 6 bits: 4 of delta, a 1 flag and a 1-bit code, which leaves room for only
    // two kinds of short record.
    mBuffer.WriteBits(uint32_t(code), 1);
}

void DemoRecorder::RecordMessage(const QueuedMessage& m, bool ownWindow, bool mainWindow)
{
    using namespace Platform;
    std::lock_guard<std::recursive_mutex> lock(mLock);
    switch (m.message) {
    case WM_ACTIVATEAPP:
        // Only the main window's activation is recorded. Its payload is one bit, set when the
        // application became active.
        if (mainWindow) {
            WriteLongHeader(kActivate);
            mBuffer.WriteBits(m.wParam != 0 ? 1 : 0, 1);
        }
        return;
    case WM_SIZE:
        WriteLongHeader(kSize);
        mBuffer.WriteBool(m.wParam == SIZE_MINIMIZED);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        WriteLongHeader(kKeyDown);
        // Only the low 8 bits of the virtual key are kept.
        mBuffer.WriteBits(uint32_t(m.wParam) & 0xFF, 8);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        WriteLongHeader(kKeyUp);
        mBuffer.WriteBits(uint32_t(m.wParam) & 0xFF, 8);
        return;
    case WM_CHAR:
        WriteLongHeader(kChar);
        // The 0 bit tells the reader that one byte of character follows; a 1 there would make it
        // read two bytes.
        mBuffer.WriteBits(0, 1);
        mBuffer.WriteBits(uint32_t(m.wParam) & 0xFF, 8);
        return;
    case WM_CLOSE:
        // A close is recorded only for the application's own window.
        if (ownWindow)
            WriteLongHeader(kClose);
        return;
    case WM_MOUSEWHEEL:
        WriteLongHeader(kMouseWheel);
        // The wheel's high word divided by WHEEL_DELTA gives whole steps, stored as a signed byte.
        // Example: -240 gives -2, and -2 is read back.
        mBuffer.WriteBits(uint32_t(int8_t(HighWordSigned(intptr_t(m.wParam)) / WHEEL_DELTA)) & 0xFF, 8);
        return;
    default:
        break;
    }

    // Button codes: 1 left, 2 left double click, -1 right, -2 right double click, 3 middle; 0
    // means a plain move.
    int code = 0;
    bool down = true;
    switch (m.message) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: code = 1; break;
    case WM_LBUTTONDBLCLK: code = 2; break;
    case WM_RBUTTONDOWN: code = -1; break;
    case WM_RBUTTONDBLCLK: code = -2; break;
    case WM_MBUTTONDOWN: code = 3; break;
    case WM_LBUTTONUP: code = 1; down = false; break;
    case WM_RBUTTONUP: code = -1; down = false; break;
    case WM_MBUTTONUP: code = 3; down = false; break;
    default: return;
    }
    const int x = LowWordSigned(m.lParam);
    const int y = HighWordSigned(m.lParam);
    const int dx = x - mMouseX;
    const int dy = y - mMouseY;
    // A move to where the pointer already is still counts: the widgets take every move
    // (what they ignored a moment ago they may take now).
    if (dx != 0 || dy != 0 || code == 0) {
        // A move of up to 31 pixels on each axis goes as a short record of two signed 6-bit
        // offsets, 18 bits in all. A larger move goes as a long record of the absolute position in
        // 12 bits per axis, so coordinates outside 0 to 4095 are not kept whole.
        if (dx >= -31 && dx <= 31 && dy >= -31 && dy <= 31) {
            WriteShortHeader(kShortMouseMove);
            mBuffer.WriteBits(uint32_t(dx) & 0x3F, 6);
            mBuffer.WriteBits(uint32_t(dy) & 0x3F, 6);
        } else {
            WriteLongHeader(kMouseMove);
            mBuffer.WriteBits(uint32_t(x) & 0xFFF, 12);
            mBuffer.WriteBits(uint32_t(y) & 0xFFF, 12);
        }
    }
    if (code != 0) {
        WriteShortHeader(kShortMouseButton);
        mBuffer.WriteBits(down ? 1 : 0, 1);
        // The 3 bits keep the sign: -1 is stored as 7 and read back signed as -1, and -2 is stored
        // as 6.
        mBuffer.WriteBits(uint32_t(code) & 0x7, 3);
    }
    // The position is kept for the next message's offsets, even when nothing was written for this
    // one.
    mMouseX = x;
    mMouseY = y;
}

void DemoRecorder::RecordMouseInWindow(bool inside)
{
    WriteLongHeader(inside ? kMouseEnter : kMouseLeave);
}

void DemoRecorder::RecordLoadingDone()
{
    WriteLongHeader(kLoadingDone);
}

void DemoRecorder::RecordVideo(bool windowed, int refreshRate)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    WriteLongHeader(kVideo);
    mBuffer.WriteBool(windowed);
    mBuffer.WriteByte(uint8_t(refreshRate));
}

// ---------------------------------------------------------------------------------------
// Replay

int64_t DemoRecorder::BitsLeft() const
{
    return int64_t(mBuffer.GetDataBitSize()) - int64_t(mBuffer.GetReadBitPos());
}

void DemoRecorder::FailStream()
{
    // Only the first failure is printed; later calls just keep the stream stopped.
    if (mStreamError.empty()) {
        mStreamError = kInvalidDemoText;
        DebugPrintf("Demo replay ends: %s\r\n", mStreamError.c_str());
    }
    // Nothing more is read from the stream.
    mNeedHeader = true;
}

bool DemoRecorder::ReadNextCommand()
{
    // A header is read only once per record. Until a caller sets mNeedHeader again, later calls
    // see the same record and only compare its tick with the current update.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (StreamFailed())
        return false;
    if (mNeedHeader) {
        // The stream's last byte is padded with fewer bits than the shortest record.
        if (!HasBits(8))
            return false;
        // Adding up the deltas rebuilds the update count at which each record was written.
        mLastRecordTick += int32_t(mBuffer.ReadBits(4, false));
        mShortCommand = mBuffer.ReadBits(1, false) != 0;
        mCommand = int32_t(mBuffer.ReadBits(mShortCommand ? 1 : 5, false));
        mNeedHeader = false;
    }
    // True only when the record's tick equals the current update.
    return mLastRecordTick == mApp.mUpdateCount;
}

bool DemoRecorder::ReadInputPayload(InputRecord& r)
{
    // Each payload is checked against the bits left before it is read, so a truncated stream gives
    // false instead of reading past its end.
    r.isShort = mShortCommand;
    r.code = mCommand;
    if (mShortCommand) {
        if (mCommand == kShortMouseMove) {
            if (!HasBits(12))
                return false;
            r.a = int32_t(mBuffer.ReadBits(6, true));
            r.b = int32_t(mBuffer.ReadBits(6, true));
        } else {
            if (!HasBits(4))
                return false;
            r.a = int32_t(mBuffer.ReadBits(1, false));
            // The button code is read as a signed 3-bit value, which restores the negative
            // right-button codes.
            r.b = int32_t(mBuffer.ReadBits(3, true));
        }
        return true;
    }
    switch (mCommand) {
    case kMouseMove:
        if (!HasBits(24))
            return false;
        r.a = int32_t(mBuffer.ReadBits(12, false));
        r.b = int32_t(mBuffer.ReadBits(12, false));
        return true;
    case kActivate:
        if (!HasBits(1))
            return false;
        r.a = int32_t(mBuffer.ReadBits(1, false));
        return true;
    case kSize:
        if (!HasBits(8))
            return false;
        r.a = mBuffer.ReadBool() ? 1 : 0;
        return true;
    case kKeyDown:
    case kKeyUp:
        if (!HasBits(8))
            return false;
        r.a = int32_t(mBuffer.ReadBits(8, false));
        return true;
    case kChar: {
        if (!HasBits(1))
            return false;
        // A 0 bit means one byte follows, a 1 bit two; only the low byte of what is read is kept.
        const int bytes = int(mBuffer.ReadBits(1, false)) + 1;
        if (!HasBits(8 * bytes))
            return false;
        r.a = int32_t(mBuffer.ReadBits(8 * bytes, false)) & 0xFF;
        return true;
    }
    case kMouseWheel:
        if (!HasBits(8))
            return false;
        r.a = int32_t(mBuffer.ReadBits(8, true));
        return true;
    case kVideo:
        if (!HasBits(16))
            return false;
        r.a = mBuffer.ReadBool() ? 1 : 0;
        r.b = mBuffer.ReadByte();
        return true;
    case kClose:
    case kMouseEnter:
    case kMouseLeave:
    case kLoadingDone:
    case kFiller:
        return true;
    default:
        return false; // no such record: the stream is damaged
    }
}

bool DemoRecorder::SkipDataPayload()
{
    // Reads past a data record's payload without using it, following the same layouts the
    // recording side writes. A length that runs beyond the stream gives false.
    switch (mCommand) {
    case kRegistryRead: {
        if (!HasBits(1))
            return false;
        // A 0 first bit ends the record with no further payload.
        if (mBuffer.ReadBits(1, false) == 0)
            return true;
        if (!HasBytes(8))
            return false;
        // An int32 is passed over, then comes the length of the bytes that follow.
        mBuffer.ReadInt32();
        const int32_t length = mBuffer.ReadInt32();
        if (!HasBytes(length))
            return false;
        std::vector<uint8_t> skip(static_cast<size_t>(length));
        mBuffer.ReadBytes(skip.data(), length);
        return true;
    }
    case kRegistryWrite:
    case kFileExists:
        if (!HasBits(1))
            return false;
        mBuffer.ReadBits(1, false);
        return true;
    case kFileRead:
    case kSyncBuffer: {
        if (mCommand == kFileRead) {
            if (!HasBits(1))
                return false;
            if (mBuffer.ReadBits(1, false) == 0)
                return true;
        }
        if (!HasBytes(4))
            return false;
        const int32_t length = mBuffer.ReadInt32();
        if (!HasBytes(length))
            return false;
        std::vector<uint8_t> skip(static_cast<size_t>(length));
        mBuffer.ReadBytes(skip.data(), length);
        return true;
    }
    case kHttpResult: {
        if (!HasBytes(7))
            return false;
        mBuffer.ReadInt32();
        mBuffer.ReadByte();
        const int low = mBuffer.ReadByte();
        const int high = mBuffer.ReadByte();
        // The text length is two bytes, low byte first. Example: low 5 and high 1 give 1 * 256 + 5
        // = 261 bytes.
        const int length = high * 256 + low;
        if (high >= 128 || !HasBytes(length))
            return high >= 128; // a negative length reads as an empty text
        std::vector<uint8_t> skip(static_cast<size_t>(length));
        mBuffer.ReadBytes(skip.data(), length);
        return true;
    }
    default:
        return false;
    }
}

namespace {
bool IsDataCode(bool isShort, int code)
{
    // Data records are always long; a short record with the same code number is an input record.
    return !isShort
           && (code == DemoRecorder::kRegistryRead || code == DemoRecorder::kRegistryWrite
               || code == DemoRecorder::kFileExists || code == DemoRecorder::kFileRead
               || code == DemoRecorder::kHttpResult || code == DemoRecorder::kSyncBuffer);
}
} // namespace

void DemoRecorder::PlayInput()
{
    for (;;) {
        InputRecord record;
        {
            std::lock_guard<std::recursive_mutex> lock(mLock);
            // Input stops once the application shuts down or the stream has failed.
            if (!Replaying() || mApp.mShutdown || StreamFailed())
                return;
            // The next header is read as soon as the last record is done with (whoever
            // took it); a record is due at its tick, and one whose tick has passed at once.
            if (mNeedHeader ? !HasBits(8) : mLastRecordTick > mApp.mUpdateCount)
                return;
            // This either reads the next header or keeps the one already read. The check after it
            // catches a new record whose tick is still ahead.
            ReadNextCommand();
            if (mLastRecordTick > mApp.mUpdateCount)
                return;
            // A data record belongs to the read that made it, which comes later in this
            // tick; it is left for that read.
            if (IsDataCode(mShortCommand, mCommand))
                return;
            // The header is used up before the payload is read, so a payload that fails leaves no
            // record to try again.
            mNeedHeader = true;
            if (!ReadInputPayload(record)) {
                FailStream();
                return;
            }
        }
        // The record is acted on after the lock is released, so the widgets' handlers run without
        // the recorder's lock held. The loop then looks for more records of the same tick.
        ActOn(record);
    }
}

bool DemoRecorder::HoldsUpdate()
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // False when no header is waiting or its tick is still ahead. True when a record of this tick,
    // or of an earlier one, is still unread; a data record found there is skipped.
    if (StreamFailed() || mNeedHeader || mLastRecordTick > mApp.mUpdateCount)
        return false;
    if (IsDataCode(mShortCommand, mCommand)) {
        // No read of this point of the run took it: it is dropped so that the replay
        // goes on instead of waiting for it for ever.
        mNeedHeader = true;
        if (!SkipDataPayload())
            FailStream();
    }
    return true;
}

void DemoRecorder::ActOn(const InputRecord& r)
{
    ZorvaAppBase& app = mApp;
    WidgetManager* widgets = app.mWidgetManager;
    // Turns the replayed pointer position into screen coordinates for the widgets.
    auto mapped = [&](int& x, int& y) {
        x = mMouseX;
        y = mMouseY;
        widgets->MapMouseToScreen(x, y);
    };
    if (r.isShort) {
        int x, y;
        if (r.code == kShortMouseMove) {
            // Short moves are offsets from the last replayed position, so every move must be
            // replayed in order for the later ones to land in the right place.
            mMouseX += r.a;
            mMouseY += r.b;
            app.MoveCursorThreadMouse(mMouseX, mMouseY);
            mapped(x, y);
            widgets->MouseMove(x, y);
        } else {
            mapped(x, y);
            // As a live button message does: the pointer's place first, then the button.
            widgets->MouseMove(x, y);
            if (r.a != 0)
                widgets->MouseDown(x, y, r.b);
            else
                widgets->MouseUp(x, y, r.b);
        }
        return;
    }
    switch (r.code) {
    case kMouseMove: {
        mMouseX = r.a;
        mMouseY = r.b;
        app.MoveCursorThreadMouse(mMouseX, mMouseY);
        int x, y;
        mapped(x, y);
        widgets->MouseMove(x, y);
        break;
    }
    case kActivate:
        // Replays activation in the same steps as the live message: the flag, the application's
        // own handling, a full redraw when full-screen, and any pending URL when the application
        // went inactive.
        app.mActive = r.a != 0;
        app.SetActive();
        if (app.mActive && !app.mWindowed)
            widgets->MarkAllDirty();
        if (app.mUrlPending && !app.mActive)
            app.OnUrlOpened(app.mPendingUrl);
        break;
    case kSize: {
        const bool minimized = r.a != 0;
        // Only a change of minimized state mutes or unmutes the sound; a repeat of the same state
        // just calls SetActive.
        if (!app.mShutdown && minimized != app.mMinimized) {
            app.mMinimized = minimized;
            if (minimized) {
                app.Mute(true);
            } else {
                app.Unmute(true);
                widgets->MarkAllDirty();
            }
        }
        app.SetActive();
        break;
    }
    case kKeyDown: widgets->KeyDown(r.a); break;
    case kKeyUp: widgets->KeyUp(r.a); break;
    // Only the character's low byte is passed on, since only that byte was recorded.
    case kChar: widgets->KeyChar(char(uint8_t(r.a))); break;
    case kClose: app.Shutdown(); break;
    case kMouseEnter:
        app.mMouseInWindow = true;
        app.ApplyCursor();
        break;
    case kMouseLeave:
        widgets->MouseLeftWindow();
        app.mMouseInWindow = false;
        app.ApplyCursor();
        break;
    // Marks that the recording reached the end of loading.
    case kLoadingDone: mLoadingDone = true; break;
    case kMouseWheel: widgets->MouseWheel(r.a); break;
    case kVideo:
        app.mWindowed = r.a != 0;
        app.mRefreshRate = r.b;
        break;
    default: break; // fillers
    }
}

void DemoRecorder::ReadVideoRecordAtStart()
{
    // Meant for the stream's start: the first record is taken as the video record, and its header
    // is used up without its code being compared.
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!HasBits(8)) {
        FailStream();
        return;
    }
    ReadNextCommand();
    mNeedHeader = true;
    if (!HasBits(16)) {
        FailStream();
        return;
    }
    // The window mode and refresh rate are set directly on the application instead of through
    // ActOn.
    mApp.mWindowed = mBuffer.ReadBool();
    mApp.mRefreshRate = mBuffer.ReadByte();
}

// ---------------------------------------------------------------------------------------
// Data records

bool DemoRecorder::TakeDataHeader(int code)
{
    // No record is taken while a close is requested or after the stream has failed.
    if (mApp.mCloseRequested || StreamFailed())
        return false;
    if (mNeedHeader && !HasBits(8))
        return false; // the stream is used up
    // The tick answer of ReadNextCommand is not used here: a data record is taken whenever it
    // comes next, whatever its tick.
    ReadNextCommand();
    if (mShortCommand || mCommand != code) {
        // Not this read's record: the replay has left the recorded run. The record stays
        // for its own reader.
        DebugPrintf("Demo replay: a read of record %d found record %d at update %d\r\n", code,
                    mShortCommand ? -1 : int(mCommand), int(mApp.mUpdateCount));
        return false;
    }
    // The header is used up only on a match; the caller then reads the payload.
    mNeedHeader = true;
    return true;
}

void DemoRecorder::SyncBuffer(Buffer& buffer)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (Replaying()) {
        if (mApp.mCloseRequested)
            return;
        // The caller's buffer is emptied first, so a missing or mismatched record leaves it empty.
        buffer.Clear();
        if (!TakeDataHeader(kSyncBuffer))
            return;
        // A record whose payload is cut short fails the stream for good.
        if (!HasBytes(4))
            return FailStream();
        const int32_t length = mBuffer.ReadInt32();
        if (!HasBytes(length))
            return FailStream();
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        mBuffer.ReadBytes(bytes.data(), length);
        buffer.SetDataVector(bytes);
        return;
    }
    if (Recording()) {
        WriteLongHeader(kSyncBuffer);
        // Recorded as a 32-bit size followed by the bytes.
        mBuffer.WriteInt32(buffer.GetSize());
        mBuffer.WriteBytes(buffer.GetData(), buffer.GetSize());
    }
}

bool DemoRecorder::ReadBufferFromFile(const std::string& path, Buffer& buffer, bool bypass)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // With bypass set, the file is read from its real source and is neither replayed nor recorded.
    if (Replaying() && !bypass) {
        if (!TakeDataHeader(kFileRead))
            return false;
        if (!HasBits(1)) {
            FailStream();
            return false;
        }
        // A recorded miss returns false and leaves the caller's buffer untouched.
        if (mBuffer.ReadBits(1, false) == 0)
            return false;
        if (!HasBytes(4)) {
            FailStream();
            return false;
        }
        const int32_t length = mBuffer.ReadInt32();
        if (!HasBytes(length)) {
            FailStream();
            return false;
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        mBuffer.ReadBytes(bytes.data(), length);
        buffer.Clear();
        buffer.SetDataVector(bytes);
        return true;
    }
    Buffer read;
    // The read is made first so that its result, found or not, can be recorded.
    const bool found = AppProperties::ReadFile(path, read);
    if (Recording() && !bypass) {
        WriteLongHeader(kFileRead);
        mBuffer.WriteBits(found ? 1 : 0, 1);
        if (found) {
            mBuffer.WriteInt32(read.GetSize());
            mBuffer.WriteBytes(read.GetData(), read.GetSize());
        }
    }
    if (!found)
        return false;
    buffer.Clear();
    buffer.SetData(read.GetData(), read.GetSize());
    return true;
}

bool DemoRecorder::FileExists(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (Replaying()) {
        // While a close is requested, every file counts as present and the stream is not touched.
        if (mApp.mCloseRequested)
            return true;
        if (!TakeDataHeader(kFileExists))
            return false;
        if (!HasBits(1)) {
            FailStream();
            return false;
        }
        return mBuffer.ReadBits(1, false) != 0;
    }
    // Existence is tested by opening the file through the pak layer and closing it again.
    PakFileHandle* file = PakOpen(path, "rb");
    const bool exists = file != nullptr;
    if (Recording()) {
        WriteLongHeader(kFileExists);
        mBuffer.WriteBits(exists ? 1 : 0, 1);
    }
    if (file != nullptr)
        PakClose(file);
    return exists;
}

void DemoRecorder::RecordHttpResult(int32_t transferId, int32_t result, const std::string& content)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    WriteLongHeader(kHttpResult);
    mBuffer.WriteInt32(transferId);
    mBuffer.WriteByte(uint8_t(result));
    // With a result of 2 the content is recorded as an empty text.
    mBuffer.WriteString(result == 2 ? std::string() : content);
}

bool DemoRecorder::TakeHttpResult(int32_t transferId, int32_t& result, std::string& content)
{
    std::lock_guard<std::recursive_mutex> lock(mLock);
    // Unlike the other data reads, this one checks the tick: a record not due at this update is
    // left alone.
    if (StreamFailed() || (mNeedHeader && !HasBits(8)))
        return false;
    if (!ReadNextCommand() || mShortCommand || mCommand != kHttpResult)
        return false;
    // The bit position just after the header, where the record of another transfer must resume.
    const int position = mBuffer.GetReadBitPos();
    if (!HasBytes(7)) {
        FailStream();
        return false;
    }
    if (mBuffer.ReadInt32() != transferId) {
        // Another transfer's record: it stays for that transfer.
        mBuffer.RewindRead();
        while (mBuffer.GetReadBitPos() < position)
            mBuffer.ReadBits(std::min(32, position - mBuffer.GetReadBitPos()), false);
        return false;
    }
    result = mBuffer.ReadByte();
    content = mBuffer.ReadString();
    mNeedHeader = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// Replay controls

bool DemoRecorder::HandleReplayChar(char c)
{
    ZorvaAppBase& app = mApp;
    // The frame time is at least 1 ms, so the jumps below never divide by zero.
    const int32_t frameTime = std::max(1, app.mFrameTime);
    switch (c) {
    // Speed changes multiply: '+' then '-' gives 1.5 * 2/3 = 1.0 again.
    case '+': app.mUpdateSpeed *= 1.5; return true;
    case '-': app.mUpdateSpeed *= 0.6666666666666666; return true;
    case '=': app.mUpdateSpeed = 1.0; return true;
    case 'P':
    case 'p':
        app.mPaused = !app.mPaused;
        app.mPendingTime = 0.0;
        app.mLastTimeCheck = Platform::TickCount();
        return true;
    case 'N':
    case 'n':
        app.mDemoJumpTarget = app.mUpdateCount + 1;
        app.mDemoStepDraw = true;
        return true;
    case 'M':
    case 'm': app.mDemoFastForward = true; return true;
    case 'S':
    case 's': app.ToggleDemoMute(); return true;
    // Jump targets are counted in updates; '0' jumps to the end of the replay.
    case '0': app.mDemoJumpTarget = app.mDemoLength; return true;
    default: break;
    }
    static const struct { char key; int32_t ms; } kJumps[] = {
        {'4', 120000}, {'5', 90000}, {'6', 60000}, {'7', 30000}, {'8', 10000}, {'9', 5000},
    };
    for (const auto& jump : kJumps) {
        if (jump.key == c) {
            // Jumps to that much time before the end. Example: '4' with a 10 ms frame time targets
            // 120000 / 10 = 12000 updates before mDemoLength.
            app.mDemoJumpTarget = app.mDemoLength - jump.ms / frameTime;
            return true;
        }
    }
    return false;
}

int32_t DemoRecorder::ParseJumpTime(const std::string& text)
{
    // Each colon-separated field multiplies what came before by 60. Example: "1:30" gives 1, then
    // 1 * 60 + 30 = 90 seconds; "2:00:05" gives 7205.
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        const std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        int number = 0;
        StringToInt(part, number);
        seconds = seconds * 60 + number;
        // Clamping after each field keeps a long text of large fields from overflowing the 64-bit
        // total.
        seconds = std::clamp<int64_t>(seconds, -0x7FFFFFFF, 0x7FFFFFFF);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return int32_t(seconds);
}

int32_t DemoRecorder::JumpTargetForText(const std::string& text) const
{
    const int64_t seconds = ParseJumpTime(text);
    // One second is added before converting to updates. Example: 90 seconds with a 10 ms frame
    // time gives 91 * 1000 / 10 = 9100 updates before the end, clamped to the int32 range.
    const int64_t ticks = (seconds + 1) * 1000 / std::max(1, mApp.mFrameTime);
    return int32_t(std::clamp<int64_t>(int64_t(mApp.mDemoLength) - ticks, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------------------------------

int ManageDemoFiles(const std::string& prefix, int keep, bool deleteOldest)
{
    // Numbered recordings are named prefix, digits and ".dmo". Example: the prefix "demos\run"
    // looks in "demos/" for names such as "run7.dmo" and "run12.dmo".
    const std::string diskPrefix = DiskPath(prefix);
    const size_t slash = diskPrefix.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : diskPrefix.substr(0, slash + 1);
    const std::string stem = slash == std::string::npos ? diskPrefix : diskPrefix.substr(slash + 1);
    std::vector<std::string> names;
    if (!Platform::ListFolder(folder, names))
        return 0;
    std::vector<int> numbers;
    for (const std::string& name : names) {
        if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0
            || name.compare(name.size() - 4, 4, ".dmo") != 0)
            continue;
        const std::string digits = name.substr(stem.size(), name.size() - stem.size() - 4);
        // At most nine digits, so atoi always fits in an int; names such as "run.dmo" or
        // "run7a.dmo" are skipped.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        numbers.push_back(std::atoi(digits.c_str()));
    }
    // No matching file gives 0, and so does a folder that cannot be listed.
    if (numbers.empty())
        return 0;
    std::sort(numbers.begin(), numbers.end());
    // Example: with keep at 2 and files 7 and 12, "demos/run7.dmo" is removed, and 12, the highest
    // number found, is still returned.
    if (deleteOldest && int(numbers.size()) >= keep) {
        // Without a folder in the prefix, the bare name is used, relative to the current folder.
        const std::string oldest = (slash == std::string::npos ? std::string() : folder) + stem
                                   + FormatString("%d.dmo", numbers.front());
        Platform::RemoveFile(oldest);
    }
    return numbers.back();
}

} // namespace Zorva
