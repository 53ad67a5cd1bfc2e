#pragma once

#include "cli/finding.h"

#include <QString>

#include <optional>

// The findings of NEW that OLD does not have: what a change adds, as a pull request's check
// asks. Settings rows are paired by a diff of their contents, so that a value failing in both
// is no new finding however many rows were inserted above it; a finding is new where its row
// is new or its cell did not fail before. Trouble reading either file is the result's trouble.
// An OLD that does not read as a settings file has no findings to subtract: it counts as empty,
// and `oldIgnored` tells why (its first finding), unless it is empty, as a file added since is.
FileFindings findingsAddedSince(const QString &oldPath, const QString &newPath,
                                std::optional<LocalizedText> *oldIgnored = nullptr);
