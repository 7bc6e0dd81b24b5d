/*
 * Splits command-line text into commands by running the parser's tokens through a small state
 * machine. Parse gives each token to the handler of the current state and remembers the token
 * before it, so that a handler can put back a blank or switch character that proved to be plain
 * text. Text gathers in FParamBuffer until Flush adds it to FCommand, the command now being
 * filled. GetCommandLineParams prepares such text by removing the program's path.
 */
#include "NUX/Base/NUX.Utils.CommandLine.h"

#include <fstream>
#include <iterator>

#include "platform/rtl/StringUtils.h"

// Named as the class library would name nested classes.
TClass TNUXCommandLineProcessor::TCommand::StaticClass()
{
    static const TMetaClass meta(u"TCommand", TNUXStringList::StaticClass(), detail::ConstructorOf<TCommand>());
    return &meta;
}

TClass TNUXCommandLineProcessor::TCommands::StaticClass()
{
    static const TMetaClass meta(u"TCommands", TNUXObjectList<TCommand>::StaticClass(),
                                 detail::ConstructorOf<TCommands>());
    return &meta;
}

IMPLEMENT_CLASS(TNUXCommandLineParser)

UnicodeString TNUXCommandLineProcessor::TCommand::ToString() const
{
    // A command "open" with the parameters "a" and "b" gives "open=<a><b>"; one without a name
    // gives "=<a><b>".
    UnicodeString text = Name;
    if (Count() > 0)
        text += u'=';
    for (Integer i = 0; i < Count(); ++i)
        text += u'<' + Strings(i) + u'>';
    return text;
}

UnicodeString TNUXCommandLineProcessor::TCommands::ToString() const
{
    UnicodeString text;
    for (Integer i = 0; i < Count(); ++i) {
        if (i > 0)
            text += u' ';
        text += Items(i)->ToString();
    }
    return text;
}

namespace {
bool IsDelimiter(const TNUXParserToken& token, char16_t c)
{
    return token.TokenType == ptkDelimiter && token.DataLength == 1 && token.Data[0] == c;
}

// "X:" or "\\server\share" at the start.
bool BeginsWithDrive(std::u16string_view text)
{
    auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (text.size() >= 2 && letter(text[0]) && text[1] == u':')
        return true;
    // The shortest share path is "\\a\b", five characters.
    if (text.size() < 5 || text[0] != u'\\' || text[1] != u'\\')
        return false;
    // In "\\srv\dir" the search from index 2 finds the backslash at 5. An index of 2 would mean an
    // empty server name, and a backslash right after it an empty share name.
    size_t share = text.find(u'\\', 2);
    return share != std::u16string_view::npos && share > 2 && share + 1 < text.size() && text[share + 1] != u'\\';
}
} // namespace

TNUXCommandLineParser::TNUXCommandLineParser() : TNUXParser(u"-/=; \r\n", u"\"", u" ")
{
    // Blanks and delimiters must arrive as tokens, because they end parameters and switches and
    // may also belong to a file name.
    SetSkipSpaces(false);
    SetSkipDelimiters(false);
    SetQuotedTextAsSingleToken(true);
    SetQuotedTextAsSingleTokenUnquot(true);
}

void TNUXCommandLineParser::Parse(TNUXCommandLineProcessor::TCommands* ATarget)
{
    // All state is set anew, so one parser object can run several times.
    FTarget = ATarget;
    FCommand = nullptr;
    FParamBuffer.clear();
    FPrevToken.Reset();
    FState = sWaitingForCommand;
    TNUXParserToken token;
    while (GetToken(token)) {
        switch (FState) {
        case sNone: ProcessNone(token); break;
        case sWaitingForCommand: ProcessWaitingForCommand(token); break;
        case sWaitingForCommandName: ProcessWaitingForCommandName(token); break;
        case sWaitingForParamSeparator: ProcessWaitingForParamSeparator(token); break;
        case sSeparatedParams: ProcessSeparatedParams(token); break;
        }
        FPrevToken = token;
    }
    // The last parameter has no token after it that would flush it.
    Flush();
    FTarget = nullptr;
    FCommand = nullptr;
}

void TNUXCommandLineParser::AddParam(std::u16string_view text)
{
    UnicodeString param = Trim(text);
    if (param.empty())
        return;
    // A parameter without an open command starts a nameless one. The target owns it; FCommand only
    // points to it.
    if (!FCommand) {
        FCommand = New<TNUXCommandLineProcessor::TCommand>();
        FTarget->Add(FCommand);
    }
    FCommand->Add(param);
}

void TNUXCommandLineParser::Flush()
{
    UnicodeString text = std::move(FParamBuffer);
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    FParamBuffer.clear();
    AddParam(text);
}

void TNUXCommandLineParser::ProcessNone(const TNUXParserToken& token)
{
    switch (token.TokenType) {
    // The blank is not stored yet: if no switch follows, ProcessWaitingForCommand puts it back
    // from FPrevToken.
    case ptkSpace: FState = sWaitingForCommand; break;
    case ptkDelimiter:
    case ptkQuote:
        if (IsDelimiter(token, u'\r') || IsDelimiter(token, u'\n'))
            Flush();
        else
            FParamBuffer += token.View();
        break;
    case ptkQuotedText:
        Flush();
        AddParam(token.View());
        break;
    default:
        // A drive path starts a new parameter even after a mere blank: "C:\a.txt D:\b.txt" gives
        // two, while "my file.txt" stays one.
        if (BeginsWithDrive(token.View()))
            Flush();
        FParamBuffer += token.View();
    }
}

void TNUXCommandLineParser::ProcessWaitingForCommand(const TNUXParserToken& token)
{
    // A slash here starts a switch at once. A dash does not while the first bare text is still
    // being gathered, so "report - copy.txt" remains one file name.
    if (IsDelimiter(token, u'/') || (IsDelimiter(token, u'-') && (FTarget->Count() > 0 || FParamBuffer.empty()))) {
        FState = sWaitingForCommandName;
        return;
    }
    FState = sNone;
    FParamBuffer += FPrevToken.View();
    ProcessNone(token);
}

void TNUXCommandLineParser::ProcessWaitingForCommandName(const TNUXParserToken& token)
{
    if (token.TokenType == ptkText) {
        // Pending text belongs to the previous command and must be flushed before FCommand
        // changes.
        Flush();
        FCommand = New<TNUXCommandLineProcessor::TCommand>(token.ToString());
        FTarget->Add(FCommand);
        FState = sWaitingForParamSeparator;
        return;
    }
    FState = sNone;
    // No name followed, so the switch character was plain text and returns to the buffer with a
    // blank before it. Trimming removes that blank if nothing precedes it.
    FParamBuffer += u' ';
    FParamBuffer += FPrevToken.View();
    ProcessNone(token);
}

void TNUXCommandLineParser::ProcessWaitingForParamSeparator(const TNUXParserToken& token)
{
    if (IsDelimiter(token, u'=')) {
        FState = sSeparatedParams;
        return;
    }
    // FCommand stays set, so in "/open a.txt" the file becomes a parameter of "open". After
    // "/open=a.txt b.txt", by contrast, "b.txt" lands in a nameless command.
    FState = sNone;
    ProcessNone(token);
}

void TNUXCommandLineParser::ProcessSeparatedParams(const TNUXParserToken& token)
{
    switch (token.TokenType) {
    case ptkSpace:
        Flush();
        FState = sWaitingForCommand;
        FCommand = nullptr; // what follows without a switch is a command of its own
        break;
    case ptkDelimiter:
    case ptkQuote:
        // Only the semicolon separates here; other delimiters are kept as text, so "/d=2-1;x"
        // gives "2-1" and "x".
        if (IsDelimiter(token, u';'))
            Flush();
        else
            FParamBuffer += token.View();
        break;
    default: ProcessNone(token);
    }
}

UnicodeString GetCommandLineParams(std::u16string_view commandLine)
{
    auto isBlank = [](char16_t c) { return c < 33; };
    size_t start = 0, end = commandLine.size();
    while (start < end && isBlank(commandLine[start]))
        ++start;
    while (end > start && isBlank(commandLine[end - 1]))
        --end;
    if (start == end)
        return {};
    size_t i = start;
    if (commandLine[i] == u'"' || commandLine[i] == u'\'') {
        // The path may hold blanks up to the matching quote. Without a closing quote the whole
        // text counts as the path and the result is empty.
        size_t closing = commandLine.find(commandLine[i], i + 1);
        i = closing == std::u16string_view::npos || closing >= end ? end : closing + 1;
    }
    while (i < end && commandLine[i] != u' ' && commandLine[i] != u'\r' && commandLine[i] != u'\n')
        ++i;
    while (i < end && isBlank(commandLine[i]))
        ++i;
    return UnicodeString(commandLine.substr(i, end - i));
}

UnicodeString GetCommandLineParams()
{
    // Linux lists the arguments here as UTF-8 bytes, each ended by a NUL. If the file cannot be
    // read, the result is empty.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    UnicodeString commandLine;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        UnicodeString arg = Utf8ToString(std::string_view(bytes).substr(start, end - start));
        if (!commandLine.empty())
            commandLine += u' ';
        commandLine += arg.find(u'"') == UnicodeString::npos ? u'"' + arg + u'"' : arg;
        start = end + 1;
    }
    // The first argument is the program's path, which the overload cuts off.
    return GetCommandLineParams(commandLine);
}
