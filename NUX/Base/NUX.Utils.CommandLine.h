#pragma once
// A forgiving command-line parser: switches (/name or -name, with "=" and
// parameters separated by ";"), bare file names with blanks, dashes and
// apostrophes, several names on separate lines, and drive paths one after
// another. A double-quoted text is always one parameter.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Parsers.h"

class TNUXCommandLineProcessor {
public:
    TNUXCommandLineProcessor() = delete;

    // One command: its switch name ("" for parameters given without one) and
    // its parameters as the items.
    class TCommand : public TNUXStringList {
        DECLARE_CLASS(TCommand, TNUXStringList)
    public:
        explicit TCommand(const UnicodeString& name = {}) : Name(name) {}
        // The name, then "=" and each parameter in "<" and ">" when it has any.
        UnicodeString ToString() const override;

        UnicodeString Name;
    };

    // The commands in order of appearance; owns them.
    class TCommands : public TNUXObjectList<TCommand> {
        DECLARE_CLASS(TCommands, TNUXObjectList<TCommand>)
    public:
        TCommands() : TNUXObjectList<TCommand>(true) {}
        // The commands' text forms joined by one blank.
        UnicodeString ToString() const override;
    };
};

class TNUXCommandLineParser : public TNUXParser {
    DECLARE_CLASS(TNUXCommandLineParser, TNUXParser)
public:
    enum TState { sNone, sWaitingForCommand, sWaitingForCommandName, sWaitingForParamSeparator, sSeparatedParams };

    TNUXCommandLineParser();
    // Adds the commands of the text given to Initialize.
    void Parse(TNUXCommandLineProcessor::TCommands* ATarget);

private:
    void ProcessNone(const TNUXParserToken& token);
    void ProcessWaitingForCommand(const TNUXParserToken& token);
    void ProcessWaitingForCommandName(const TNUXParserToken& token);
    void ProcessWaitingForParamSeparator(const TNUXParserToken& token);
    void ProcessSeparatedParams(const TNUXParserToken& token);
    // The buffer, trimmed, becomes a parameter; the buffer is emptied.
    void Flush();
    void AddParam(std::u16string_view text);

    TNUXCommandLineProcessor::TCommands* FTarget = nullptr;
    TNUXCommandLineProcessor::TCommand* FCommand = nullptr;
    UnicodeString FParamBuffer;
    TNUXParserToken FPrevToken;
    TState FState = sWaitingForCommand;
};

// The command line after its first token (the program's path, which may be
// in double quotes or apostrophes and ends at a blank, CR or LF), trimmed of
// characters below 33; "" when it has no token.
UnicodeString GetCommandLineParams(std::u16string_view commandLine);
// The same for the program's own arguments, each in double quotes (so that a
// path such as "/home/u/skin.ovk4proj" is a parameter, never a switch); an
// argument that holds a double quote itself goes as it is.
UnicodeString GetCommandLineParams();
