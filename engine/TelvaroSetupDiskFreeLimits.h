#pragma once

#include <cstdint>

// The disk-space limits the data-folder upkeep works with: the smallest free
// space (bytes) on the data folder's file system before old data is removed,
// and the configured removal share.
class TelvaroSetupDiskFreeLimits {
public:
    virtual ~TelvaroSetupDiskFreeLimits() = default;
    virtual void setDiskFreeSpace(int64_t bytes) = 0;
    virtual int64_t getDiskFreeSpace() const = 0;
    virtual void setPercentDataRemove(float share) = 0;
    virtual float getPercentDataRemove() const = 0;
};
