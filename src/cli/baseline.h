#pragma once

#include "cli/finding.h"

#include <QString>

// The findings of NEW that OLD does not have: what a change adds, as a pull request's check
// asks. Settings rows are paired by a diff of their contents, so that a value failing in both
// is no new finding however many rows were inserted above it; a finding is new where its row
// is new or its cell did not fail before. Trouble reading either file is the result's trouble.
FileFindings findingsAddedSince(const QString &oldPath, const QString &newPath);
