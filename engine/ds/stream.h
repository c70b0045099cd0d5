// CStream: a growable in-memory byte stream with a read/write position,
// little-endian number and length-prefixed string reads and writes, hex text
// conversion and zlib decompression. It carries the container text form and
// the image files the bitmap loader reads. Size and position stay below 2^31;
// no read ever touches a byte outside 0 .. size-1: reads at or past the end
// (or before the start) yield 0 or no bytes. The stream owns its memory-
// manager block unless it is borrowed, in which case it never writes or
// frees the data. One thread at a time; no lock.
#pragma once

#include <cstdint>
#include <memory>

class CStream {
public:
    // Position 0, size n, a zero-filled block of n bytes (none for n <= 0).
    explicit CStream(int32_t initialSize = 0);
    ~CStream() { Free(); }
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Drops an owned block; size 0. A borrowed view only forgets its data.
    void Free();
    // Makes the stream a read-only view of size bytes it does not own,
    // position 0. The memory must outlive the view.
    void Borrow(const void* data, int32_t size);

    int32_t GetSize() const { return int32_t(m_size); }
    int32_t GetPosition() const { return int32_t(m_position); }
    const uint8_t* GetData() const { return m_data; }
    bool IsBorrowed() const { return m_borrowed; }

    // origin 0: start, 1: current position, 2: end; other origins leave the
    // position. Positions outside the data are allowed; reads there give 0.
    int32_t Seek(int32_t offset, int32_t origin);

    // Copies min(n, bytes left) bytes; answers the count (0 for a null
    // destination or nothing left).
    int32_t ReadBytes(void* destination, int32_t n);
    // A number that does not lie wholly inside the data reads as 0; when it
    // started inside, the position moves to the end (the partial bytes are
    // spent), otherwise it stays.
    int32_t ReadInteger();
    int64_t ReadInteger64();
    double ReadReal();
    // int32 length, then that many bytes as a new NUL-terminated memory-
    // manager text the caller frees; null for a length <= 0. A text cut by
    // the end of the data comes back shorter than its length word.
    char* ReadString();

    // Answers the bytes written: 0 for n <= 0, a null source, a borrowed
    // stream, a position before the start or a stream that cannot grow.
    int32_t WriteBytes(const void* source, int32_t n);
    void WriteInteger(int32_t value);
    void WriteInteger64(int64_t value);
    void WriteReal(double value);
    // int32 byte length (0 for null), then the bytes without terminator.
    void WriteString(const char* text);

    // Bytes 0 .. position-1 as uppercase hex pairs in a new memory-manager
    // text (caller frees); null when the position is 0.
    char* ToHexString() const;
    // Reloads from the leading complete pairs of hex digits (either case):
    // size := pair count, position 0. The first bad pair ends the input and a
    // lone last digit is ignored. An empty or null text changes nothing.
    void FromHexString(const char* text);

private:
    // Makes room for n bytes at the position (doubling, or exactly
    // position + n when that is larger); false when it cannot.
    bool Reserve(int32_t n);
    // Start of n readable bytes at the position, or null (see ReadInteger).
    const uint8_t* TakeNumber(int32_t n);
    template <class T> void WriteNumber(T value);

    bool m_borrowed = false;
    int64_t m_size = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

// zlib's allocation callbacks over the memory manager. They never let an
// exception escape into zlib: a failed request answers null.
void* CStream_ZAlloc(void* opaque, unsigned int items, unsigned int itemSize);
void CStream_ZFree(void* opaque, void* block);

// Inflates zlib data from source's position into destination in 16384-byte
// chunks. 0 at the stream end; -3 for bad data, a dictionary request or input
// that ends first; -4 out of memory; -1 when destination takes fewer bytes
// than offered; zlib's code when initialisation fails.
int CStream_Inflate(CStream* source, CStream* destination);

// Reads an int32 length n at source's position (0 when none), then inflates
// the n bytes after it (n = 0: all of source from byte 0) and leaves source
// after them. Answers a new stream holding the inflated bytes from offset 0,
// position 0, or null on any failure (a length beyond the data included).
std::unique_ptr<CStream> ZDecompressStream(CStream* source);
