#pragma once

#include "cli/command_options.h"

#include <QStringList>

// One function per command, each given the arguments after the command's name.
int runCheck(const QStringList &arguments, CommandStreams streams);
int runNormalize(const QStringList &arguments, CommandStreams streams);
int runDiff(const QStringList &arguments, CommandStreams streams);
int runMerge(const QStringList &arguments, CommandStreams streams);
int runShow(const QStringList &arguments, CommandStreams streams);
