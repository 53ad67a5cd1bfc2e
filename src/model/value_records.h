#pragma once

#include "platform/large_pages.h"

#include <QtEndian>
#include <QtGlobal>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

// The records of a settings file's values, one per value, by index: a text's index, or a
// stretch's offset, length and quotes, in 48 bits. A file in which no value repeats holds one
// per cell, and eight records in a row there are mostly eight stretches a short way apart in
// the file, or eight texts added one after another: such a group is held as where it starts and
// each record's short step from there, 22 bytes for eight, where the records themselves take
// 48. Other groups are held whole, apart, and the last one until it is full.
class ValueRecords {
public:
    static constexpr int offsetBits = 34;
    static constexpr int lengthBits = 12;
    static constexpr quint64 offsetMask = (quint64(1) << offsetBits) - 1;
    static constexpr quint64 lengthField = (quint64(1) << lengthBits) - 1;
    static constexpr quint64 quotedBit = quint64(1) << 46;
    static constexpr quint64 textBit = quint64(1) << 47;
    static constexpr quint64 recordMask = (quint64(1) << 48) - 1;

    ValueRecords() = default;
    ValueRecords(const ValueRecords &) = default;
    ValueRecords &operator=(const ValueRecords &) = default;
    ValueRecords(ValueRecords &&other) noexcept { *this = std::move(other); }
    ValueRecords &operator=(ValueRecords &&other) noexcept {
        _slots = std::move(other._slots);
        _whole = std::move(other._whole);
        _tail = other._tail;
        _groups = std::exchange(other._groups, 0);
        _count = std::exchange(other._count, 0);
        other._slots.clear();
        other._whole.clear();
        return *this;
    }

    size_t size() const { return _count; }
    bool empty() const { return _count == 0; }

    quint64 operator[](size_t at) const {
        const size_t group = at / groupSize;
        const size_t within = at % groupSize;
        if (group == _groups)
            return _tail[within];
        const uchar *slot = _slots.data() + group * slotWidth;
        const quint64 head = qFromLittleEndian<quint64>(slot) & headMask;
        if (head & wholeBit)
            return wholeRecord(size_t(head & offsetMask), within);
        const quint64 value = (head & offsetMask) + slot[stepsAt + within];
        if (head & textsBit)
            return textBit | value;
        return value | quint64(slot[lengthsAt + within]) << offsetBits |
               (quint64((slot[quotesAt] >> within) & 1) * quotedBit);
    }

    void push_back(quint64 record) {
        _tail[_count % groupSize] = record;
        if (++_count % groupSize == 0)
            storeTail();
    }
    void set(size_t at, quint64 record);
    void append(const ValueRecords &more);
    // Room for this many records, which costs no memory until they are there.
    void reserve(size_t count) { _slots.reserve((count / groupSize + 1) * slotWidth); }

private:
    static constexpr size_t groupSize = 8;
    // A group as its start (34 bits, and two bits of kind: 40 in all), the quotes of its
    // stretches, and each record's step from the start and, for stretches, its length.
    static constexpr size_t quotesAt = 5;
    static constexpr size_t stepsAt = 6;
    static constexpr size_t lengthsAt = stepsAt + groupSize;
    static constexpr size_t slotWidth = lengthsAt + groupSize;
    static constexpr quint64 headMask = (quint64(1) << 40) - 1;
    // The group's records are texts; or they are held whole, the start being where.
    static constexpr quint64 textsBit = quint64(1) << 38;
    static constexpr quint64 wholeBit = quint64(1) << 39;
    static constexpr size_t recordWidth = 6;
    // Each whole group's records as six bytes each, read as whole words: two bytes of room
    // past the last.
    static constexpr size_t wholeSlack = sizeof(quint64) - recordWidth;
    // The block of slots is sized a stretch at a time within what is reserved: sizing it
    // zeroes it, which is cheap in bulk, while a reservation takes no memory until then.
    static constexpr size_t growth = size_t(64) << 10;

    quint64 wholeRecord(size_t group, size_t within) const {
        return qFromLittleEndian<quint64>(_whole.data() +
                                          (group * groupSize + within) * recordWidth) &
               recordMask;
    }
    // The full tail as a slot: stepped where it can be, else whole.
    void storeTail();
    static bool stepped(const std::array<quint64, groupSize> &records, uchar *slot);
    size_t addWhole(const std::array<quint64, groupSize> &records);
    void setWhole(size_t group, size_t within, quint64 record);

    std::vector<uchar, LargePageAllocator<uchar>> _slots;
    std::vector<uchar> _whole;
    std::array<quint64, groupSize> _tail{};
    // Full groups, which lie in the slots; the tail's records follow.
    size_t _groups = 0;
    size_t _count = 0;
};
