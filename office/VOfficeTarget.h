#pragma once
// Whether an export may replace a file that is there. A person who has made a workbook or a
// document read-only, or has it open in the office suite (which keeps a lock file
// ".~lock.<name>#" beside it while it is open), would lose what they keep there, or see their
// own later save undo the export: such a file is never replaced, whatever the person answered
// to the replace question.
//
// Belongs to the user-interface thread.

#include <string>

// Why the file at `path` may not be replaced ("is read-only", "is open in another program
// (who)"), in the words of the message that names it; empty when it is not there or may be
// replaced.
std::string VOfficeTargetRefusal(const std::string& path);

// The whole message about such a file: its path and why.
std::string VOfficeTargetRefusalMessage(const std::string& path, const std::string& refusal);
