// The binary form of a value in a byte buffer: the kind as "buffer_s32",
// then the payload by kind (reals and bools "buffer_f64", strings as buffer
// strings, arrays as a length and their elements, pointers and int64
// "buffer_u64", int32 "buffer_s32"; other kinds the kind alone). IBuffer is
// the narrow face of the buffer subsystem these routines need; its owner
// implements it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/rvalue.h"

// Buffer data type codes.
enum BufferDataType : int32_t {
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_U64 = 12,
};

class IBuffer {
public:
    virtual ~IBuffer() = default;
    // Typed access at the buffer's position, which advances; 0 on success,
    // a negative code when the value was not written or read.
    virtual int32_t Write(int32_t type, const RValue& value) = 0;
    // out is released and receives a number value.
    virtual int32_t Read(int32_t type, RValue* out) = 0;
    // A null text writes the one-character text of code 4.
    virtual int32_t WriteString(const char* text) = 0;
    // A new memory-manager copy of the next string the caller frees, or null
    // when the next item is no string.
    virtual char* ReadString() = 0;
};

// Typed number fields of saved state. A number is written as a real of the
// buffer type; a read answers reals, bools, int32 and int64 as numbers and
// anything else (a read past the end) as 0. The integer reads truncate, with
// NaN and out-of-range values giving the most negative value of the width.
void Buffer_WriteNumber(IBuffer* buffer, int32_t type, double value);
inline void Buffer_WriteS32(IBuffer* buffer, int32_t value) { Buffer_WriteNumber(buffer, eBuffer_S32, value); }
inline void Buffer_WriteU32(IBuffer* buffer, uint32_t value) { Buffer_WriteNumber(buffer, eBuffer_U32, value); }
inline void Buffer_WriteF32(IBuffer* buffer, float value) { Buffer_WriteNumber(buffer, eBuffer_F32, value); }
double Buffer_ReadNumber(IBuffer* buffer, int32_t type);
int32_t Buffer_ReadS32(IBuffer* buffer);
uint32_t Buffer_ReadU32(IBuffer* buffer);
float Buffer_ReadF32(IBuffer* buffer);

void RValue_WriteToBuffer(const RValue& value, IBuffer* buffer);
// value is released and becomes what the buffer holds; arrays come back as
// new arrays with count 1 and no owner.
void RValue_ReadFromBuffer(RValue* value, IBuffer* buffer);
