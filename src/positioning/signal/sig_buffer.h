/*
 * Owns one buffer from the signal table and is move-only, so one owner frees it. Allocate releases
 * the old buffer before asking for a new one, so a failed call leaves the buffer empty. It also
 * stores the table's Free pointer beside the data, and Release and the destructor call that stored
 * pointer rather than what the table holds later.
 */
#pragma once

// A buffer allocated through the signal library's table and released through the same table's
// Free, whatever the table holds by then.

#include "positioning/signal/signal_lib.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

template <class T> class TSigBuffer
{
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, int16_t>);

public:
    TSigBuffer() = default;
    TSigBuffer(const TSigBuffer&) = delete;
    TSigBuffer& operator=(const TSigBuffer&) = delete;
    // Swapping with this default-constructed object leaves the source empty.
    TSigBuffer(TSigBuffer&& o) noexcept { swap(o); }
    TSigBuffer& operator=(TSigBuffer&& o) noexcept
    {
        if (this != &o) {
            // The old buffer is freed before the other's is taken, and the other is left empty.
            Release();
            swap(o);
        }
        return *this;
    }
    ~TSigBuffer() { Release(); }

    // A zero-filled buffer of n values in place of the old one; the library's status.
    int Allocate(const TSignalLib& Lib, int n)
    {
        Release();
        if (!Lib.Available)
            return SigNullPtrErr;
        T* q = nullptr;
        int st = SigNullPtrErr;
        if constexpr (std::is_same_v<T, double>) {
            if (Lib.Malloc64f)
                st = Lib.Malloc64f(n, &q);
        } else {
            if (Lib.Malloc16s)
                st = Lib.Malloc16s(n, &q);
        }
        // A success status with a null pointer still reports failure, as SigMemAllocErr.
        if (st != SigNoErr || !q)
            return st != SigNoErr ? st : SigMemAllocErr;
        p = q;
        len = n;
        freeFn = Lib.Free;
        return SigNoErr;
    }
    void Release()
    {
        if (p && freeFn)
            freeFn(p);
        p = nullptr;
        len = 0;
        freeFn = nullptr;
    }

    T* data() { return p; }
    const T* data() const { return p; }
    int size() const { return len; }
    bool empty() const { return len == 0; }
    T& operator[](size_t i) { return p[i]; }
    const T& operator[](size_t i) const { return p[i]; }

private:
    void swap(TSigBuffer& o) noexcept
    {
        std::swap(p, o.p);
        std::swap(len, o.len);
        std::swap(freeFn, o.freeFn);
    }

    T* p = nullptr;
    int len = 0;
    int (*freeFn)(void*) = nullptr;
};

using TSigReals = TSigBuffer<double>;
using TSigShorts = TSigBuffer<int16_t>;
