/*
 * Packs records in groups of eight: push_back fills _tail, and storeTail turns a full one into a
 * slot. stepped tries the short form; where it fails, addWhole puts the eight records in _whole
 * and the slot keeps only the group's number there. set may turn a stepped group whole, but never
 * a whole one back.
 */
#include "model/value_records.h"

#include <algorithm>

bool ValueRecords::stepped(const std::array<quint64, groupSize> &records, uchar *slot) {
    const bool texts = (records[0] & textBit) != 0;
    const quint64 valueMask = texts ? ~textBit : offsetMask;
    const quint64 start = records[0] & valueMask;
    // Only a text's index can be too large here, as a stretch's offset is masked to these bits.
    if (start > offsetMask)
        return false;
    uchar quotes = 0;
    for (size_t at = 0; at < groupSize; ++at) {
        const quint64 record = records[at];
        const quint64 value = record & valueMask;
        // A value before the start steps past 0xFF too, as the difference wraps.
        if (((record & textBit) != 0) != texts || value - start > 0xFF)
            return false;
        // From a start of 100, records at 104 and 355 get steps 4 and 255; one at 356 makes the
        // whole group fail.
        slot[stepsAt + at] = uchar(value - start);
        if (texts) {
            slot[lengthsAt + at] = 0;
            continue;
        }
        const quint64 length = (record >> offsetBits) & lengthField;
        if (length > 0xFF)
            return false;
        slot[lengthsAt + at] = uchar(length);
        if (record & quotedBit)
            quotes = uchar(quotes | (1U << at));
    }
    const quint64 head = qToLittleEndian(start | (texts ? textsBit : 0));
    std::memcpy(slot, &head, quotesAt);
    slot[quotesAt] = quotes;
    return true;
}

size_t ValueRecords::addWhole(const std::array<quint64, groupSize> &records) {
    // Two whole groups take 2 * 48 + 2 = 98 bytes, and (98 - 2) / 48 gives 2, the next group's
    // number.
    const size_t group =
        (_whole.empty() ? 0 : _whole.size() - wholeSlack) / (groupSize * recordWidth);
    _whole.resize((group + 1) * groupSize * recordWidth + wholeSlack);
    for (size_t at = 0; at < groupSize; ++at)
        setWhole(group, at, records[at]);
    return group;
}

void ValueRecords::setWhole(size_t group, size_t within, quint64 record) {
    const quint64 little = qToLittleEndian(record);
    std::memcpy(_whole.data() + (group * groupSize + within) * recordWidth, &little, recordWidth);
}

void ValueRecords::storeTail() {
    const size_t needed = (_groups + 1) * slotWidth;
    if (needed > _slots.size())
        _slots.resize(std::max(needed, std::min(_slots.capacity(), needed + growth)));
    uchar *slot = _slots.data() + _groups * slotWidth;
    if (!stepped(_tail, slot)) {
        const quint64 head = qToLittleEndian(quint64(addWhole(_tail)) | wholeBit);
        std::memcpy(slot, &head, quotesAt);
    }
    // Counted last, since a group numbered _groups is read from the tail.
    ++_groups;
}

void ValueRecords::set(size_t at, quint64 record) {
    const size_t group = at / groupSize;
    const size_t within = at % groupSize;
    if (group == _groups) {
        _tail[within] = record;
        return;
    }
    uchar *slot = _slots.data() + group * slotWidth;
    const quint64 head = qFromLittleEndian<quint64>(slot) & headMask;
    if (head & wholeBit) {
        setWhole(size_t(head & offsetMask), within, record);
        return;
    }
    // The group as it would be with the record: stepped still where it can be.
    std::array<quint64, groupSize> records;
    // Read out first, as stepped writes to the slot even where it then fails.
    for (size_t each = 0; each < groupSize; ++each)
        records[each] = (*this)[group * groupSize + each];
    records[within] = record;
    if (stepped(records, slot))
        return;
    const quint64 whole = qToLittleEndian(quint64(addWhole(records)) | wholeBit);
    std::memcpy(slot, &whole, quotesAt);
}

// Added one by one, since a part-filled tail here shifts where each group of eight begins.
void ValueRecords::append(const ValueRecords &more) {
    for (size_t at = 0; at < more.size(); ++at)
        push_back(more[at]);
}
