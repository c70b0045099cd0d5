// Bounds-checked reading of the game-data file for every chunk reader: a
// cursor over a window of the loaded block. Reads are checked against the
// window, file offsets taken from the data (records, strings) against the
// whole file. The first failed check is kept in a ChunkFault shared by a
// reader and the readers made from it; after it every read gives 0 and every
// string "", so a bad count or offset ends loops instead of overrunning. The
// fault also carries the chunk's read budget: offsets let records share data,
// so every byte read or scanned is counted and a chunk that reads more than
// the pass allows (records reached over and over) is refused, which keeps the
// work and the memory of a load in proportion to the file. The chunk pass
// owns the fault and refuses the file; readers only borrow the block. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/system/assert.h"

// The first failed check of a chunk: a fixed text, the data-file text it
// names (a name that resolves to nothing; reported escaped) and the file
// offset of the read that failed. readBudget is what the chunk's readers may
// still read or scan, in bytes.
struct ChunkFault {
    const char* what = nullptr; // null while every check has passed
    size_t fileOffset = 0;
    std::string detail;
    uint64_t readBudget = UINT64_MAX;
};

class ChunkReader {
public:
    // A window [start, start + length) of a file block of fileSize bytes; tag
    // names the chunk in messages (four letters, or any text). A window that
    // does not lie inside the file is a fault and reads nothing.
    ChunkReader(uint8_t* file, size_t fileSize, size_t start, size_t length, const char* tag, ChunkFault* fault)
        : m_file(file), m_fileSize(fileSize), m_begin(start), m_end(start), m_pos(start), m_fault(fault)
    {
        ENGINE_ASSERT(fault != nullptr);
        std::memcpy(m_tag, tag, TagLength(tag));
        if (start > fileSize || length > fileSize - start) {
            SetFault("window past the end of the file", start);
            m_begin = m_end = m_pos = fileSize;
        } else {
            m_end = start + length;
        }
    }

    // ---- Cursor reads, inside the window ----------------------------------

    uint8_t ReadU8() { return Read<uint8_t>(); }
    uint16_t ReadU16() { return Read<uint16_t>(); }
    uint32_t ReadU32() { return Read<uint32_t>(); }
    int32_t ReadI32() { return Read<int32_t>(); }
    uint64_t ReadU64() { return Read<uint64_t>(); }
    float ReadF32() { return Read<float>(); }

    // Copies count bytes into out (zeros after a fault).
    void ReadBytes(void* out, size_t count)
    {
        if (Take(count)) {
            std::memcpy(out, m_file + m_pos - count, count);
        } else {
            std::memset(out, 0, count);
        }
    }

    // Overwrites the u32 at the cursor in place (the loaders patch the block).
    void WriteU32(uint32_t value)
    {
        if (Take(4)) std::memcpy(m_file + m_pos - 4, &value, 4);
    }

    void Skip(size_t count) { Take(count); }
    // Moves the cursor to position (from the window's start); the end of the
    // window is a valid position, beyond it a fault.
    void Seek(size_t position)
    {
        if (Failed()) return;
        if (position > m_end - m_begin) {
            SetFault("position past the end of the chunk", m_end);
            return;
        }
        m_pos = m_begin + position;
    }

    size_t Position() const { return m_pos - m_begin; }
    size_t Length() const { return m_end - m_begin; }
    size_t Remaining() const { return m_end - m_pos; }
    size_t FileOffset() const { return m_pos; }
    // The block at the cursor, for loaders that keep pointers into the file;
    // only Remaining() bytes may be used.
    uint8_t* Data() const { return m_file + m_pos; }
    const char* Tag() const { return m_tag; }

    // ---- The file's own offsets --------------------------------------------

    // A reader over the file from fileOffset to its end, sharing this fault.
    // An offset past the end is a fault (the reader then reads nothing).
    ChunkReader At(size_t fileOffset) const
    {
        if (Failed() || fileOffset > m_fileSize) {
            if (!Failed()) SetFault("offset past the end of the file", fileOffset);
            return ChunkReader(m_file, m_fileSize, m_fileSize, 0, m_tag, m_fault);
        }
        return ChunkReader(m_file, m_fileSize, fileOffset, m_fileSize - fileOffset, m_tag, m_fault);
    }

    // The NUL-terminated text at fileOffset; null for offset 0 (no string).
    // An offset past the end, or a text whose NUL is not inside the file, is
    // a fault and gives "".
    const char* ReadString(uint32_t fileOffset) const
    {
        if (fileOffset == 0) return nullptr;
        if (Failed()) return "";
        if (fileOffset >= m_fileSize) {
            SetFault("string offset past the end of the file", fileOffset);
            return "";
        }
        const void* nul = std::memchr(m_file + fileOffset, 0, m_fileSize - fileOffset);
        if (!nul) {
            SetFault("string runs past the end of the file", fileOffset);
            return "";
        }
        const size_t scanned = size_t(static_cast<const uint8_t*>(nul) - (m_file + fileOffset)) + 1;
        if (!Spend(scanned, fileOffset)) return "";
        return reinterpret_cast<const char*>(m_file + fileOffset);
    }
    // Reads a u32 string offset at the cursor, then its text.
    const char* ReadStringField() { return ReadString(ReadU32()); }

    // True when count elements of elementSize bytes fit in what remains of
    // the window; otherwise a "count too large" fault. Check every count
    // before looping over it or sizing a table by it.
    bool CheckCount(uint64_t count, size_t elementSize)
    {
        ENGINE_ASSERT(elementSize > 0);
        if (Failed()) return false;
        if (count > Remaining() / elementSize) {
            SetFault("count too large for the chunk", m_pos);
            return false;
        }
        return true;
    }

    // Reads an int32 count; a negative one is a fault (what) and gives 0.
    int32_t ReadCount(const char* what)
    {
        const int32_t count = ReadI32();
        if (count < 0) {
            Fail(what);
            return 0;
        }
        return count;
    }

    // Marks the data as bad at the cursor (first fault wins); what must be a
    // text that lives for the run.
    void Fail(const char* what) const { SetFault(what, m_pos); }
    // The same, naming the data-file text that is wrong (null: none).
    void Fail(const char* what, const char* detail) const
    {
        if (m_fault->what) return;
        SetFault(what, m_pos);
        m_fault->detail = detail ? detail : "";
    }
    bool Failed() const { return m_fault->what != nullptr; }
    const ChunkFault& Fault() const { return *m_fault; }

private:
    static size_t TagLength(const char* tag)
    {
        size_t n = 0;
        while (n < 4 && tag[n]) ++n;
        return n;
    }

    void SetFault(const char* what, size_t offset) const
    {
        if (m_fault->what) return;
        m_fault->what = what;
        m_fault->fileOffset = offset;
    }

    // Counts count bytes against the chunk's read budget.
    bool Spend(size_t count, size_t offset) const
    {
        if (count > m_fault->readBudget) {
            SetFault("the chunk reads its data over and over (records share one place)", offset);
            return false;
        }
        m_fault->readBudget -= count;
        return true;
    }

    bool Take(size_t count)
    {
        if (Failed()) return false;
        if (count > Remaining()) {
            SetFault("read past the end of the chunk", m_pos);
            m_pos = m_end;
            return false;
        }
        if (!Spend(count, m_pos)) return false;
        m_pos += count;
        return true;
    }

    template <typename T> T Read()
    {
        T value{};
        if (Take(sizeof(T))) std::memcpy(&value, m_file + m_pos - sizeof(T), sizeof(T));
        return value;
    }

    uint8_t* m_file;
    size_t m_fileSize;
    size_t m_begin;
    size_t m_end;
    size_t m_pos;
    ChunkFault* m_fault;
    char m_tag[5] = {};
};
