// The MIDI chord export, the degree buttons and the export button, driven in-process: the editor
// is built as the host builds it, its selectors are set through the component tree, mouse events
// go through the window's peer as the X11 layer delivers them, and every file is read back.
// Needs an X display: each test runs on a virtual display of its own (tools/with_virtual_display.sh).

#include "editor_children.h"
#include "test_environment.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

namespace juce
{
    // JUCE's Linux message loop step; the plug-in build has no public dispatch loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace juce
{
    // Readable failure messages.
    void PrintTo (const StringArray& strings, std::ostream* os)   { *os << "{ " << strings.joinIntoString (", ") << " }"; }
    // Google Test finds both PrintTo overloads by argument-dependent lookup because they sit in
    // JUCE's namespace. A failed EXPECT_EQ on files then prints a quoted full path, and one on
    // string arrays prints "{ a, b }".
    void PrintTo (const File& file, std::ostream* os)             { *os << "\"" << file.getFullPathName() << "\""; }
}

namespace
{
    using Bytes = std::vector<juce::uint8>;
    using Notes = std::array<int, 4>;

    // With the 960 ticks per quarter note that expectMidiChord checks, two quarters give 2 × 960 =
    // 1920 ticks, the length of a half bar in the 4/4 time that the same function checks.
    constexpr int halfBarTicks = 1920;
    // A whole 4/4 bar is four quarters, so 4 × 960 = 3840 ticks, twice halfBarTicks.
    constexpr int wholeBarTicks = 3840;

    // Runs the JUCE message loop in this thread for about the given time, so timers, asynchronous
    // updates and X events sent to the editor's window are handled while a test waits. Nothing
    // else dispatches messages here, because the tests run outside a JUCEApplication.
    void pumpMessages (int milliseconds = 50)
    {
        // The deadline is taken once, so the call lasts roughly the given milliseconds however
        // many messages arrive. It does not stop after the first message.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        // When the queue is empty the step returns false, and the one-millisecond sleep keeps the
        // loop from spinning at full speed until the deadline.
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // Loads the whole file into a byte vector so that a test can compare it exactly with an
    // expected table. A failed load leaves the block empty and so gives an empty vector.
    Bytes readBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        const auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    /** The file the export must write for four notes, built field by field from the format. */
    Bytes expectedFileBytes (const Notes& notes, int noteOffTick)
    {
        // Narrows each MIDI note number to the single byte that the file stores, so that a note
        // table can be placed directly into the byte list.
        const auto n = [&] (int i) { return (juce::uint8) notes[(size_t) i]; };
        // The two durations differ in only one byte of the delta time before the note-offs. The
        // byte after it is 0x00 in both cases, so only this first byte is chosen from the tick
        // count.
        const juce::uint8 deltaHigh = noteOffTick == halfBarTicks ? 0x8F : 0x9E;

        // The layout is one header chunk and one track chunk of 46 bytes, with the four note-ons
        // at time zero and the four note-offs after one shared delta. It must match the byte table
        // in WorkedExampleIsByteForByteTheSixtyEightBytes wherever the two describe the same
        // chord.
        return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0,
                 'M', 'T', 'r', 'k', 0, 0, 0, 46,
                 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x01, 0x60,
                 0x00, 0x90, n (0), 100, 0x00, n (1), 100, 0x00, n (2), 100, 0x00, n (3), 100,
                 deltaHigh, 0x00, 0x80, n (0), 0, 0x00, n (1), 0, 0x00, n (2), 0, 0x00, n (3), 0,
                 0x00, 0xFF, 0x2F, 0x00 };
    }

    /** Reads the file back as MIDI and checks every event a sequencer would see. */
    void expectMidiChord (const juce::File& file, const Notes& notes, int noteOffTick)
    {
        // The byte comparison alone says nothing about whether a MIDI parser accepts the file, so
        // this function also reads it back with JUCE's reader.
        juce::FileInputStream in (file);
        ASSERT_TRUE (in.openedOk());

        juce::MidiFile midiFile;
        int fileType = -1;
        // Passing true asks the reader to pair each note-on with its note-off. The timestamps stay
        // in ticks, because convertTimestampTicksToSeconds is never called, so the note-off times
        // below are compared with tick counts.
        ASSERT_TRUE (midiFile.readFrom (in, true, &fileType));
        EXPECT_EQ (fileType, 1);
        // A time format of 960 means ticks per quarter note, which is the base for the
        // halfBarTicks and wholeBarTicks values.
        EXPECT_EQ (midiFile.getTimeFormat(), 960);
        ASSERT_EQ (midiFile.getNumTracks(), 1);

        const auto& track = *midiFile.getTrack (0);
        std::vector<const juce::MidiMessage*> noteOns, noteOffs;
        int tempoEvents = 0, timeSignatures = 0;

        // Sorts the events into tempo, time-signature, note-on and note-off while checking the
        // meta events in place. Any other event kind is ignored, so an extra controller or text
        // event would not fail this check.
        for (const auto* holder : track)
        {
            const auto& m = holder->message;

            if (m.isTempoMetaEvent())
            {
                ++tempoEvents;
                EXPECT_DOUBLE_EQ (m.getTimeStamp(), 0.0);
                // Half a second per quarter note is 120 beats per minute.
                EXPECT_DOUBLE_EQ (m.getTempoSecondsPerQuarterNote(), 0.5);
            }
            else if (m.isTimeSignatureMetaEvent())
            {
                ++timeSignatures;
                int numerator = 0, denominator = 0;
                m.getTimeSignatureInfo (numerator, denominator);
                EXPECT_EQ (numerator, 4);
                EXPECT_EQ (denominator, 4);
                EXPECT_DOUBLE_EQ (m.getTimeStamp(), 0.0);
            }
            else if (m.isNoteOn())
            {
                // Pointers into the track stay valid because the MidiFile and its track outlive
                // these vectors within this function.
                noteOns.push_back (&m);
            }
            else if (m.isNoteOff())
            {
                noteOffs.push_back (&m);
            }
        }

        EXPECT_EQ (tempoEvents, 1);
        EXPECT_EQ (timeSignatures, 1);
        // ASSERT rather than EXPECT, because the loop below indexes four entries of each vector.
        ASSERT_EQ (noteOns.size(), 4u);
        ASSERT_EQ (noteOffs.size(), 4u);

        // Note-ons are compared in file order, so the chord must be written from the lowest note
        // up, in the order of the Notes array.
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ (noteOns[i]->getNoteNumber(), notes[i]);
            // JUCE numbers channels from 1, so this is the first MIDI channel.
            EXPECT_EQ (noteOns[i]->getChannel(), 1);
            EXPECT_EQ (noteOns[i]->getVelocity(), 100);
            EXPECT_DOUBLE_EQ (noteOns[i]->getTimeStamp(), 0.0);

            EXPECT_EQ (noteOffs[i]->getNoteNumber(), notes[i]);
            EXPECT_EQ (noteOffs[i]->getChannel(), 1);
            // Every note-off falls on the same tick, so all four notes stop together at the end of
            // the chosen duration.
            EXPECT_DOUBLE_EQ (noteOffs[i]->getTimeStamp(), (double) noteOffTick);
        }
    }

    // Lists only the folder's direct entries, folders as well as files, so that a test can check
    // that nothing else was written. It returns an empty list when the folder does not exist.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                                 juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        // The sort is case-sensitive by character code, so "ORVELANDIS_Em7(2).mid" comes before
        // "ORVELANDIS_Em7.mid" because '(' sorts before '.'. The expected lists in the tests are
        // written in this order.
        names.sort (false);
        return names;
    }

    /** Every .mid file anywhere below a folder. */
    juce::Array<juce::File> midiFilesBelow (const juce::File& folder)
    {
        // Searches recursively, so a stray .mid file in any subfolder also makes a "nothing
        // written" check fail.
        return folder.findChildFiles (juce::File::findFiles, true, "*.mid");
    }

    /** A private HOME, XDG folders and working directory for one test, with a recording
        xdg-open first on PATH so that no test ever opens a real file browser.
    */
    class TemporaryHome  : public TemporaryFolder
    {
    public:
        // Members are built in declaration order. Because home and bin are declared before the
        // environment variables, both paths exist as File objects before HOME, the XDG variables
        // and PATH are pointed at them.
        TemporaryHome()
            : TemporaryFolder ("orvelandis-export-test"),
              home (folder.getChildFile ("home")),
              bin (folder.getChildFile ("bin")),
              homeVariable ("HOME", home.getFullPathName()),
              configVariable ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName()),
              dataVariable ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName()),
              cacheVariable ("XDG_CACHE_HOME", home.getChildFile (".cache").getFullPathName()),
              pathVariable ("PATH", bin.getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", {})),
              previousDirectory (juce::File::getCurrentWorkingDirectory())
        {
            // The constructor creates home but not the XDG folders inside it. Documents is created
            // only by the code under test, which lets the tests see whether it was made.
            home.createDirectory();
            bin.createDirectory();
            // Making the temporary folder the working directory keeps any file made with a
            // relative path, such as one created by a stray shell command, inside the folder that
            // the reveal test inspects.
            folder.setAsCurrentWorkingDirectory();

            // Records each call as its argument count and arguments, NUL-terminated.
            const auto opener = bin.getChildFile ("xdg-open");
            // "$0" is the script's own path, so the calls land in bin/xdg-open.calls, the file
            // that openerCalls reads. The count "$#" is written before the arguments so that
            // arguments containing blanks or newlines can still be split apart afterwards.
            opener.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" >> \"$0.calls\"\n", false, false, "\n");
            opener.setExecutePermission (true);
        }

        // The destructor restores only the working directory. The environment variables are
        // restored by their own members, which are destroyed after this body runs.
        ~TemporaryHome()
        {
            previousDirectory.setAsCurrentWorkingDirectory();
        }

        juce::File defaultDocuments() const    { return home.getChildFile ("Documents"); }

        /** Points JUCE's Documents folder somewhere else, as a desktop's user-dirs.dirs does. */
        juce::File useConfiguredDocuments (const juce::String& relativeToHome) const
        {
            // The folder is created before the config names it, so the Documents location resolves
            // to an existing directory.
            const auto documents = home.getChildFile (relativeToHome);
            documents.createDirectory();
            const auto config = home.getChildFile (".config/user-dirs.dirs");
            config.getParentDirectory().createDirectory();
            // The config file is written under the XDG_CONFIG_HOME set in the constructor.
            // ConfiguredDocumentsFolderIsUsed and the reveal test check that JUCE's
            // userDocumentsDirectory then resolves to this folder.
            config.replaceWithText ("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/" + relativeToHome + "\"\n",
                                    false, false, "\n");
            return documents;
        }

        /** The argument lists of every xdg-open started so far. */
        std::vector<juce::StringArray> openerCalls() const
        {
            // If xdg-open has never run, the calls file does not exist, so the block stays empty
            // and no calls are returned.
            juce::MemoryBlock block;
            bin.getChildFile ("xdg-open.calls").loadFileAsData (block);

            juce::StringArray fields;
            const auto* text = static_cast<const char*> (block.getData());

            // Splits the record at each NUL byte. Text after the last NUL is not yet terminated
            // and is not added, which keeps a half-written record from being read as a field.
            for (size_t start = 0, i = 0; i < block.getSize(); ++i)
            {
                if (text[i] == 0)
                {
                    fields.add (juce::String::fromUTF8 (text + start, (int) (i - start)));
                    start = i + 1;
                }
            }

            std::vector<juce::StringArray> calls;

            for (int i = 0; i < fields.size();)
            {
                // Example: one call "xdg-open /a b" is stored as "1", "/a b", giving fields {"1",
                // "/a b"} and one call with the single argument "/a b". A second call simply
                // continues with its own count.
                const auto count = fields[i++].getIntValue();
                juce::StringArray arguments;

                // The check on i stops the loop at the end of the fields even if a count promises
                // more arguments than were recorded.
                for (int a = 0; a < count && i < fields.size(); ++a)
                    arguments.add (fields[i++]);

                calls.push_back (arguments);
            }

            return calls;
        }

        std::vector<juce::StringArray> waitForOpenerCalls (size_t expected) const
        {
            // Polls for up to 500 × 10 ms, about five seconds, because xdg-open runs as a separate
            // process and may write its record after the export click has returned.
            for (int attempt = 0; attempt < 500 && openerCalls().size() < expected; ++attempt)
                juce::Thread::sleep (10);

            juce::Thread::sleep (50);   // a late extra call would show up too
            return openerCalls();
        }

        const juce::File home, bin;

    private:
        // These are declared after home and bin so that they are destroyed before them, which
        // restores HOME, PATH and the XDG variables as the fixture is torn down.
        ScopedEnvironmentVariable homeVariable, configVariable, dataVariable, cacheVariable, pathVariable;
        // Captured in the initialiser list, before the constructor body changes the working
        // directory.
        const juce::File previousDirectory;
    };

    //==============================================================================
    /** File-system checks as an unprivileged user while in scope (root ignores permissions).
        Only this thread is affected, and root gets its rights back afterwards.
    */
    class ScopedUnprivilegedFiles
    {
    public:
        // Only root needs the switch, because root's file access ignores permission bits. For any
        // other user, the read-only folders in the failure cases already refuse writes.
        ScopedUnprivilegedFiles()
        {
            if (geteuid() == 0)
            {
                // The file-system group and user ids change only which ids the kernel uses to
                // check file access; the effective uid stays 0. That is why the geteuid() test
                // still sees root in the destructor.
                setfsgid (65534);
                setfsuid (65534);
            }
        }

        ~ScopedUnprivilegedFiles()
        {
            if (geteuid() == 0)
            {
                // The ids are restored in the reverse of the order they were set in.
                setfsuid (0);
                setfsgid (0);
            }
        }
    };

    /** A full disk: files cannot grow beyond the given size while in scope. */
    class ScopedFileSizeLimit
    {
    public:
        // Sets only the soft limit on file size, so the hard limit and other processes are
        // untouched.
        explicit ScopedFileSizeLimit (rlim_t maximumBytes)
        {
            // Without ignoring SIGXFSZ, a write past the limit would kill the test process.
            // Ignored, the write fails with an error that the export code has to handle.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            getrlimit (RLIMIT_FSIZE, &previousLimit);

            // The limit is copied from the current one so that the hard limit stays as it was and
            // only the soft limit changes.
            auto limit = previousLimit;
            limit.rlim_cur = maximumBytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            // The old limit is restored before the signal handler, so SIGXFSZ is still ignored
            // until writes may grow again.
            setrlimit (RLIMIT_FSIZE, &previousLimit);
            std::signal (SIGXFSZ, previousHandler);
        }

    private:
        rlimit previousLimit {};
        void (*previousHandler) (int) = nullptr;
    };

    //==============================================================================
    /** The owner of the XdndSelection, which JUCE takes when an external drag starts. */
    Window dragSelectionOwner()
    {
        // Opens its own display connection, separate from JUCE's, so the query goes through the X
        // server as it would for another application. Without a display it returns None, the same
        // answer as "no drag started".
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return None;

        const auto owner = XGetSelectionOwner (display, XInternAtom (display, "XdndSelection", False));
        XCloseDisplay (display);
        return owner;
    }

    /** Asks the owner of the XdndSelection for its data as a drop target does, while the
        window's messages are dispatched so that JUCE can answer.
    */
    juce::String requestDraggedUriList()
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        // A 1×1 window that is never mapped. It only serves as the requestor whose property
        // receives the converted selection.
        const auto requestor = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        const auto property = XInternAtom (display, "ORVELANDIS_TEST_DROP", False);
        // Asks for text/uri-list, the target a file manager asks for when a file is dropped on it.
        XConvertSelection (display, XInternAtom (display, "XdndSelection", False),
                           XInternAtom (display, "text/uri-list", False), property, requestor, CurrentTime);
        XFlush (display);

        juce::String uriList;

        // Up to 300 rounds of about 10 ms, roughly three seconds. Each round pumps JUCE's own
        // messages, because the selection owner is this same process and can only answer while its
        // message loop runs.
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            pumpMessages (10);
            XEvent event;

            if (XCheckTypedWindowEvent (display, requestor, SelectionNotify, &event))
            {
                Atom type = None;
                int format = 0;
                unsigned long numItems = 0, bytesLeft = 0;
                unsigned char* data = nullptr;

                // A property of None in the notify event means the owner refused the conversion,
                // and the result stays an empty string.
                if (event.xselection.property != None
                    && XGetWindowProperty (display, requestor, property, 0, 65536, True, AnyPropertyType,
                                           &type, &format, &numItems, &bytesLeft, &data) == Success
                    && data != nullptr)
                {
                    // The property is requested with format 8 data in mind, where numItems is the
                    // byte count. Passing True as the delete flag also removes the property from
                    // the requestor window.
                    uriList = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) numItems);
                    XFree (data);
                }

                break;
            }
        }

        XDestroyWindow (display, requestor);
        XCloseDisplay (display);
        return uriList;
    }

    /** The local path of a file URI as RFC 3986 reads it, or an empty string when the URI is not
        a well-formed file URI (a raw blank, "#" or "%" in the path makes it one of those).
    */
    juce::String pathOfFileUri (const juce::String& uri)
    {
        const juce::String scheme ("file://");

        if (! uri.startsWith (scheme))
            return {};

        const auto encoded = uri.substring (scheme.length()).toStdString();
        // These are the unreserved characters, the sub-delimiters, ':', '@' and '/'. A blank, '#',
        // '%' used on its own, '?' or any non-ASCII byte is rejected.
        const std::string allowed ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~!$&'()*+,;=:@/");
        std::string decoded;

        for (size_t i = 0; i < encoded.size(); ++i)
        {
            if (encoded[i] == '%')
            {
                // Needs two hex digits after '%'. For "…%2" at the end, i + 2 equals the length
                // and the URI is rejected, while "…%20" at the end is accepted.
                if (i + 2 >= encoded.size() || ! std::isxdigit ((unsigned char) encoded[i + 1])
                                            || ! std::isxdigit ((unsigned char) encoded[i + 2]))
                    return {};

                // Example: "%20" becomes a blank and "%23" becomes '#'. The bytes are collected
                // first and read as UTF-8 only at the end, so a multi-byte character encoded as
                // several escapes comes back whole.
                decoded += (char) std::stoi (encoded.substr (i + 1, 2), nullptr, 16);
                i += 2;
            }
            else if (allowed.find (encoded[i]) != std::string::npos)
            {
                decoded += encoded[i];
            }
            else
            {
                return {};
            }
        }

        return juce::String::fromUTF8 (decoded.c_str(), (int) decoded.size());
    }

    // The export warning is shown as a modal component, so this count tells whether a warning box
    // is showing.
    int numModalComponents()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }

    //==============================================================================
    class ExportTest  : public ::testing::Test,
                        protected EditorChildren
    {
    protected:
        // home is declared before processor and editor, so the private HOME, XDG folders and PATH
        // are already in place when the editor and processor are built.
        ExportTest()
        {
            editor = std::make_unique<ORVELANDISAudioProcessorEditor> (processor);
            // Stores the raw editor pointer in the inherited window member while the unique_ptr
            // keeps ownership.
            window = editor.get();
        }

        // The order matters: the mouse is released while the peer still exists, any warning box is
        // closed, and only then is the editor destroyed. The last pump lets messages posted during
        // teardown run before the processor and the environment go away.
        ~ExportTest() override
        {
            releaseMouse();
            dismissModalComponents();
            editor.reset();
            pumpMessages (10);
        }

        void SetUp() override
        {
            // Every test stops early if the editor does not have exactly 19 child components.
            ASSERT_EQ (editor->getNumChildComponents(), 19);
        }

        /** Chooses items as a user does; an id of 0 leaves that selector empty. */
        void choose (juce::ComboBox& box, int id)
        {
            // An id of 0 clears the box without notifying anyone, so no refresh runs for an empty
            // selector. Any other id notifies synchronously, so the editor has handled the change
            // before choose returns.
            box.setSelectedId (id, id == 0 ? juce::dontSendNotification : juce::sendNotificationSync);
        }

        void chooseChord (int keyId, int modeId, int chordId, int durationId)
        {
            // Key, mode, chord and duration are set in this order, each with its own synchronous
            // notification.
            choose (keyBox(), keyId);
            choose (modeBox(), modeId);
            choose (chordBox(), chordId);
            choose (durationBox(), durationId);
        }

        // Looked up on every call, so a HOME changed inside a test, as in
        // MissingDocumentsFolderAndParentsAreCreated, takes effect.
        juce::File documents() const        { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); }
        // The expected export folder is the subfolder ORVELANDIS_Exports inside whatever Documents
        // currently resolves to.
        juce::File exportsFolder() const    { return documents().getChildFile ("ORVELANDIS_Exports"); }

        //==============================================================================
        /** Puts the window on screen, as a host does, so that mouse events and drags have a peer. */
        void showEditor()
        {
            // Passing 0 to addToDesktop requests no style flags. The pump gives the X window time
            // to be created before a test sends events to its peer.
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            pumpMessages (100);
            ASSERT_NE (editor->getPeer(), nullptr);
        }

        void sendMouse (juce::Point<float> positionInWindow, bool buttonDown)
        {
            // The timestamp rises by 5 ms for each event, so a press followed by a release reads
            // as a quick click.
            mouseTime += 5;   // well inside JUCE's 300 ms long-press limit
            const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                         : juce::ModifierKeys();
            // Sets JUCE's global modifier state to match the event, as the X layer does before it
            // delivers one, so code that reads the current modifiers during the event sees the
            // button state.
            juce::ModifierKeys::currentModifiers = mods;
            lastMousePosition = positionInWindow;
            mouseIsDown = buttonDown;
            // Positions are in the editor's own coordinates, which are also the peer's
            // coordinates, because the editor is the component on the desktop.
            editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInWindow, mods,
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation, mouseTime);
        }

        juce::Point<float> centreOf (juce::Component& c)
        {
            // Maps the child's bounds into editor coordinates, so nested children are hit at their
            // real centres.
            return editor->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
        }

        void press (juce::Component& c)
        {
            // A button-up move comes first so the mouse enters the component before the button
            // goes down, as real pointer motion does. Without it the press would arrive with no
            // preceding hover.
            sendMouse (centreOf (c), false);
            sendMouse (centreOf (c), true);
        }

        void release()                      { sendMouse (lastMousePosition, false); }
        // Offsets add up: two calls of dragBy (10, 0) end 20 pixels from the press, not 10.
        void dragBy (float dx, float dy)    { sendMouse (lastMousePosition + juce::Point<float> (dx, dy), true); }
        void click (juce::Component& c)     { press (c); release(); }

        void releaseMouse()
        {
            // A release is sent only when a test left the button down and a peer still exists to
            // receive it. Otherwise only the global modifiers are cleared.
            if (mouseIsDown && editor != nullptr && editor->getPeer() != nullptr)
                release();

            juce::ModifierKeys::currentModifiers = {};
        }

        //==============================================================================
        juce::AlertWindow* shownAlert()
        {
            // Returns a box only when it is the single modal component. A count of zero or of two
            // or more gives nullptr, so an extra stacked dialog fails expectWarningBox.
            if (numModalComponents() != 1)
                return nullptr;

            return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
        }

        void expectWarningBox()
        {
            // Checks that there is one box with the title ORVELANDIS, shown on the desktop, with
            // the export-failure message and exactly one button labelled OK.
            auto* alert = shownAlert();
            ASSERT_NE (alert, nullptr) << "no warning box";
            EXPECT_EQ (alert->getName(), "ORVELANDIS");
            EXPECT_TRUE (alert->isOnDesktop());

            // The box draws its message itself; JUCE exposes it as "<title>. <message>" to
            // screen readers.
            EXPECT_EQ (alert->getDescription(), "ORVELANDIS. Impossible de creer le fichier MIDI.");

            juce::StringArray buttons;

            // Collects the texts of all TextButton children, so that a second or differently
            // labelled button fails the comparison below.
            for (auto* c : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (c))
                    buttons.add (button->getButtonText());

            EXPECT_EQ (alert->getNumButtons(), 1);
            EXPECT_EQ (buttons, juce::StringArray ("OK"));
        }

        void dismissModalComponents()
        {
            auto& manager = *juce::ModalComponentManager::getInstance();

            // Walks from the last index down to 0, so the indices still to be visited stay valid
            // as each component leaves the modal stack.
            for (int i = manager.getNumModalComponents(); --i >= 0;)
                if (auto* c = manager.getModalComponent (i))
                    c->exitModalState (0);

            // The pump lets the components removed from the modal stack finish closing before the
            // count is checked.
            pumpMessages (20);
        }

        TemporaryHome home;
        // The processor is declared before the editor, so it is destroyed after it. The editor is
        // also reset explicitly in the destructor.
        ORVELANDISAudioProcessor processor;
        std::unique_ptr<ORVELANDISAudioProcessorEditor> editor;

        // Starts at the current time so that the event times look like a live session. sendMouse
        // advances it for each event.
        juce::int64 mouseTime = juce::Time::currentTimeMillis();
        juce::Point<float> lastMousePosition;
        bool mouseIsDown = false;
    };

    // These are combo-box item ids, which start at 1. An id of 0 leaves a selector empty.
    constexpr int halfBar = 1, wholeBar = 2;                    // duration ids
    constexpr int keyC = 1, keyE = 5, keyFSharp = 7, keyG = 8, keyB = 12;
    constexpr int ionien = 1, phrygien = 3, mixolydien = 5;

    //==============================================================================
    TEST_F (ExportTest, WorkedExampleIsByteForByteTheSixtyEightBytes)
    {
        // The complete 68-byte file for the chord with key E, the Phrygian mode and chord 1
        // lasting one whole bar, written out by hand rather than with expectedFileBytes, so that
        // the builder itself is checked against a fixed table.
        const Bytes oneBar {
            0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x03, 0xC0, 0x4D, 0x54,
            0x72, 0x6B, 0x00, 0x00, 0x00, 0x2E, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58,
            0x04, 0x04, 0x02, 0x01, 0x60, 0x00, 0x90, 0x34, 0x64, 0x00, 0x37, 0x64, 0x00, 0x3B, 0x64, 0x00,
            0x3E, 0x64, 0x9E, 0x00, 0x80, 0x34, 0x00, 0x00, 0x37, 0x00, 0x00, 0x3B, 0x00, 0x00, 0x3E, 0x00,
            0x00, 0xFF, 0x2F, 0x00 };

        // The half-bar file differs from the one-bar file only in the two note-off delta bytes at
        // offsets 0x32 and 0x33.
        auto halfBarBytes = oneBar;
        halfBarBytes[0x32] = 0x8F;
        halfBarBytes[0x33] = 0x00;

        // Each case holds a reference to one of the two tables above. Both outlive the loop, so
        // the references stay valid.
        struct Case { int durationId; const Bytes& bytes; int noteOffTick; };

        for (const auto& c : { Case { wholeBar, oneBar, wholeBarTicks }, Case { halfBar, halfBarBytes, halfBarTicks } })
        {
            SCOPED_TRACE (c.durationId);
            // The same chord is exported twice, so the second file, the half-bar one, finds the
            // plain name taken and gets "(2)". The final name check relies on this.
            chooseChord (keyE, phrygien, 1, c.durationId);

            // An argument of -1 makes the export take its degree from the chord selector.
            const auto file = editor->exportChordToMidiFile (-1);
            ASSERT_TRUE (file.existsAsFile());
            EXPECT_EQ (file.getParentDirectory(), exportsFolder());
            EXPECT_EQ (readBytes (file), c.bytes);
            expectMidiChord (file, { 52, 55, 59, 62 }, c.noteOffTick);
        }

        // Two exports leave exactly two files and nothing else, in the case-sensitive order that
        // namesIn produces.
        EXPECT_EQ (namesIn (exportsFolder()), juce::StringArray ("ORVELANDIS_Em7(2).mid", "ORVELANDIS_Em7.mid"));
    }

    TEST_F (ExportTest, ChordsAreVoicedCloseInRootPositionFromTheOctaveAboveFortyEight)
    {
        struct Case { const char* label; int keyId, modeId, chordId; Notes notes; juce::String fileName; };

        // In each case, the first note is the chord root in the octave starting at 48, and the
        // other three notes are stacked above it. For C Ionien VII the root 59 is in that octave,
        // so the chord reaches 69.
        const Case cases[] {
            { "C Ionien I",       keyC,      ionien,     1, { 48, 52, 55, 59 }, "ORVELANDIS_Cmaj7.mid" },
            { "C Ionien VII",     keyC,      ionien,     7, { 59, 62, 65, 69 }, "ORVELANDIS_Bm7b5.mid" },
            { "B Ionien I",       keyB,      ionien,     1, { 59, 63, 66, 70 }, "ORVELANDIS_Bmaj7.mid" },
            { "F# Ionien I",      keyFSharp, ionien,     1, { 54, 58, 61, 65 }, "ORVELANDIS_F#maj7.mid" },
            { "E Phrygien bVI",   keyE,      phrygien,   6, { 48, 52, 55, 59 }, "ORVELANDIS_Cmaj7.mid" },
            { "G Mixolydien I",   keyG,      mixolydien, 1, { 55, 59, 62, 65 }, "ORVELANDIS_G7.mid" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);

            // The whole bar is exported first for each chord, and the file name is checked only
            // for that export.
            for (const auto durationId : { wholeBar, halfBar })
            {
                SCOPED_TRACE (durationId);
                chooseChord (c.keyId, c.modeId, c.chordId, durationId);

                const auto file = editor->exportChordToMidiFile (-1);
                const auto noteOffTick = durationId == halfBar ? halfBarTicks : wholeBarTicks;

                ASSERT_TRUE (file.existsAsFile());
                EXPECT_EQ (readBytes (file), expectedFileBytes (c.notes, noteOffTick));
                expectMidiChord (file, c.notes, noteOffTick);

                if (durationId == wholeBar)
                {
                    EXPECT_EQ (file.getFileName(), c.fileName);
                }

                // Deleting each file keeps the next export with the same chord name, such as Cmaj7
                // for both "C Ionien I" and "E Phrygien bVI", on the plain unnumbered name.
                file.deleteFile();
            }
        }
    }

    TEST_F (ExportTest, DegreeComesFromTheOverrideOrTheChordSelectorClampedToTheScale)
    {
        // Per the cases below, the selector id counts from 1 while the override counts degrees
        // from 0. For example, override 4 gives the fifth degree, and selector id 3 gives the
        // third.
        struct Case { const char* label; int chordId, degreeOverride; Notes notes; juce::String fileName; };

        // Any negative override falls back to the selector, and an override past the last degree,
        // such as 7 or 1000, gives the seventh degree, which is index 6.
        const Case cases[] {
            { "empty selector, -1 gives I",   0, -1,  { 52, 55, 59, 62 }, "ORVELANDIS_Em7.mid" },
            { "empty selector, -5 gives I",   0, -5,  { 52, 55, 59, 62 }, "ORVELANDIS_Em7.mid" },
            { "selector bIII, -1",            3, -1,  { 55, 59, 62, 65 }, "ORVELANDIS_G7.mid" },
            { "selector bIII, -5 as -1",      3, -5,  { 55, 59, 62, 65 }, "ORVELANDIS_G7.mid" },
            { "override V beats selector",    3, 4,   { 59, 62, 65, 69 }, "ORVELANDIS_Bm7b5.mid" },
            { "override 7 gives bVII",        1, 7,   { 50, 53, 57, 60 }, "ORVELANDIS_Dm7.mid" },
            { "override 1000 gives bVII",     1, 1000, { 50, 53, 57, 60 }, "ORVELANDIS_Dm7.mid" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);
            chooseChord (keyE, phrygien, 1, wholeBar);
            // Clearing the selector with id 0 sends no notification, so the editor keeps what it
            // showed for chord 1 while the export reads an empty selector.
            choose (chordBox(), c.chordId);

            const auto file = editor->exportChordToMidiFile (c.degreeOverride);

            ASSERT_TRUE (file.existsAsFile());
            EXPECT_EQ (file.getFileName(), c.fileName);
            EXPECT_EQ (readBytes (file), expectedFileBytes (c.notes, wholeBarTicks));
            // The override must not be written back into the chord selector.
            EXPECT_EQ (chordBox().getSelectedId(), c.chordId) << "the export changes no selection";
            file.deleteFile();
        }
    }

    TEST_F (ExportTest, EmptyDurationSelectorLastsOneBar)
    {
        // Duration id 0 leaves the duration selector empty, and the file must still end on the
        // whole-bar tick.
        chooseChord (keyE, phrygien, 1, 0);

        const auto file = editor->exportChordToMidiFile (-1);

        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (readBytes (file), expectedFileBytes ({ 52, 55, 59, 62 }, wholeBarTicks));
    }

    //==============================================================================
    TEST_F (ExportTest, RepeatedExportsGetBracketedNumbers)
    {
        // The editor's starting selections give the Em7 chord. The second and third exports find
        // the plain name taken and get "(2)" and "(3)".
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (editor->exportChordToMidiFile (-1).existsAsFile());

        EXPECT_EQ (namesIn (exportsFolder()),
                   juce::StringArray ("ORVELANDIS_Em7(2).mid", "ORVELANDIS_Em7(3).mid", "ORVELANDIS_Em7.mid"));
    }

    TEST_F (ExportTest, FirstFreeNumberFillsAGapAndExistingFilesAreUntouched)
    {
        // With the plain name and "(3)" already taken, the first free number is 2, even though a
        // higher number exists.
        exportsFolder().createDirectory();
        exportsFolder().getChildFile ("ORVELANDIS_Em7.mid").replaceWithText ("plain");
        exportsFolder().getChildFile ("ORVELANDIS_Em7(3).mid").replaceWithText ("three");

        const auto file = editor->exportChordToMidiFile (-1);

        EXPECT_EQ (file.getFileName(), "ORVELANDIS_Em7(2).mid");
        EXPECT_EQ (exportsFolder().getChildFile ("ORVELANDIS_Em7.mid").loadFileAsString(), "plain");
        EXPECT_EQ (exportsFolder().getChildFile ("ORVELANDIS_Em7(3).mid").loadFileAsString(), "three");
    }

    TEST_F (ExportTest, FolderInTheWayOfANameCountsAsTaken)
    {
        // Only a folder, not a file, sits at the plain name, yet the export still moves on to
        // "(2)". The folder must survive.
        exportsFolder().getChildFile ("ORVELANDIS_Em7.mid").createDirectory();

        const auto file = editor->exportChordToMidiFile (-1);

        EXPECT_EQ (file.getFileName(), "ORVELANDIS_Em7(2).mid");
        EXPECT_TRUE (exportsFolder().getChildFile ("ORVELANDIS_Em7.mid").isDirectory());
    }

    TEST_F (ExportTest, MissingDocumentsFolderAndParentsAreCreated)
    {
        // HOME itself does not exist yet: Documents, its parent and the export folder are made.
        ScopedEnvironmentVariable missingHome ("HOME", home.folder.getChildFile ("not/yet/home").getFullPathName());
        // The HOME set here points inside the test's own folder and overrides the fixture's HOME
        // for this test only. The assert proves the folder above Documents really is missing
        // before the export runs.
        ASSERT_FALSE (documents().getParentDirectory().exists());

        const auto file = editor->exportChordToMidiFile (-1);

        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (file, home.folder.getChildFile ("not/yet/home/Documents/ORVELANDIS_Exports/ORVELANDIS_Em7.mid"));
    }

    TEST_F (ExportTest, ConfiguredDocumentsFolderIsUsed)
    {
        // A Documents folder named with a blank, set through user-dirs.dirs. The export has to
        // follow it rather than fall back to HOME/Documents.
        const auto configured = home.useConfiguredDocuments ("Mes documents");

        const auto file = editor->exportChordToMidiFile (-1);

        EXPECT_EQ (file, configured.getChildFile ("ORVELANDIS_Exports/ORVELANDIS_Em7.mid"));
        EXPECT_TRUE (file.existsAsFile());
        // The default Documents folder must not be created at all.
        EXPECT_FALSE (home.defaultDocuments().exists());
    }

    //==============================================================================
    // Each way the export can fail: it returns an invalid file, leaves no .mid anywhere, and the
    // export button warns and changes no selection.
    TEST_F (ExportTest, FailedExportWritesNothingAndTheButtonWarns)
    {
        // The window must be on screen for click() to reach the export button through its peer.
        showEditor();

        struct Case
        {
            const char* label;
            // prepare puts the obstacle into the Documents folder. duringExport returns a guard
            // that stays in effect while the export runs and is released when the shared_ptr goes
            // out of scope.
            std::function<void (const juce::File& documents)> prepare;
            std::function<std::shared_ptr<void>()> duringExport;
        };

        // An empty shared_ptr is used for the cases that need nothing while the export runs.
        const auto nothing = [] { return std::shared_ptr<void>(); };

        const Case cases[] {
            { "a file named like the export folder",
              [] (const juce::File& docs) { docs.getChildFile ("ORVELANDIS_Exports").replaceWithText ("in the way"); },
              nothing },
            { "a Documents folder without write permission",
              [] (const juce::File& docs) { docs.setReadOnly (true); },
              [] { return std::make_shared<ScopedUnprivilegedFiles>(); } },
            { "an export folder without write permission",
              [] (const juce::File& docs) { docs.getChildFile ("ORVELANDIS_Exports").createDirectory();
                                            // The export folder exists here but refuses new files,
                                            // so the failure happens at file creation rather than
                                            // at making the folder.
                                            docs.getChildFile ("ORVELANDIS_Exports").setReadOnly (true); },
              [] { return std::make_shared<ScopedUnprivilegedFiles>(); } },
            { "a full disk",
              [] (const juce::File&) {},
              [] { return std::make_shared<ScopedFileSizeLimit> (0); } },
            { "a disk that fills up during the write",
              [] (const juce::File&) {},
              [] { return std::make_shared<ScopedFileSizeLimit> (40); } },
        };

        // The limit of 0 lets no byte be written, while 40 lets a write start but stops it before
        // the 68-byte file is complete. In that case a partial .mid file must not be left behind.
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.label);

            const auto docs = documents();
            // Write permission is restored recursively before the delete, since a read-only folder
            // left by an earlier case could not be emptied.
            docs.setReadOnly (false, true);
            docs.deleteRecursively();
            docs.createDirectory();
            c.prepare (docs);

            chooseChord (keyE, phrygien, 3, halfBar);
            // The scale label is set to "untouched" so that any refresh triggered by a failed
            // export would overwrite it and show up below.
            scaleLabel().setText ("untouched", juce::dontSendNotification);

            {
                // The guard is released at the end of this block, before the file checks. Those
                // checks need normal permissions and no size limit.
                const auto failure = c.duringExport();
                // A default-constructed juce::File is the failure result, both for the selector
                // path (-1) and for an override (2).
                EXPECT_EQ (editor->exportChordToMidiFile (-1), juce::File());
                EXPECT_EQ (editor->exportChordToMidiFile (2), juce::File());
                // The click happens while the obstacle is still active, so the button must show
                // the warning box instead of opening a folder.
                click (exportButton());
            }

            // If the check fails, the message names the first stray .mid file found.
            EXPECT_TRUE (midiFilesBelow (docs).isEmpty()) << midiFilesBelow (docs)[0].getFullPathName();
            expectWarningBox();
            // A failed export must not start xdg-open.
            EXPECT_TRUE (home.openerCalls().empty());

            EXPECT_EQ (keyBox().getSelectedId(), keyE);
            EXPECT_EQ (modeBox().getSelectedId(), phrygien);
            EXPECT_EQ (chordBox().getSelectedId(), 3);
            EXPECT_EQ (durationBox().getSelectedId(), halfBar);
            EXPECT_EQ (scaleLabel().getText(), "untouched") << "a failed export refreshes nothing";

            // The box is closed before the next case, so that each case's expectWarningBox sees
            // exactly one modal component.
            dismissModalComponents();
            EXPECT_EQ (numModalComponents(), 0);
        }

        // With the obstacle gone the same button writes the file.
        documents().setReadOnly (false, true);
        documents().deleteRecursively();
        click (exportButton());
        EXPECT_EQ (namesIn (exportsFolder()), juce::StringArray ("ORVELANDIS_G7.mid"));
    }

    //==============================================================================
    TEST_F (ExportTest, ExportButtonOpensTheExportFolderAndShowsNoMessage)
    {
        showEditor();
        // Chord 5 in E Phrygian is the Bm7b5 chord. The click must write it, open the export
        // folder and show no box.
        chooseChord (keyE, phrygien, 5, wholeBar);

        click (exportButton());

        const auto file = exportsFolder().getChildFile ("ORVELANDIS_Bm7b5.mid");
        EXPECT_EQ (readBytes (file), expectedFileBytes ({ 59, 62, 65, 69 }, wholeBarTicks));
        EXPECT_EQ (numModalComponents(), 0);

        // Waits until xdg-open has run once, then allows a moment for any extra call. The
        // comparison requires exactly one call whose only argument is the export folder's path.
        const auto calls = home.waitForOpenerCalls (1);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0], juce::StringArray (exportsFolder().getFullPathName()));
    }

    TEST_F (ExportTest, RevealPassesAPathWithShellCharactersVerbatimAndRunsNothingElse)
    {
        // Under /bin/sh -c "...", each of these would end the quoting or run a command.
        const juce::String awkwardName ("Mes \"docs\" $(touch dollar-ran) `touch backquote-ran` $USER 100% #1");
        // The configured Documents name contains quotes, $( ), backquotes, $USER, '%' and '#'.
        // xdg-open must receive it unchanged as one argument.
        const auto configured = home.useConfiguredDocuments (awkwardName);
        // The assert confirms that JUCE resolved Documents to this awkward folder; otherwise the
        // test would not exercise the path at all.
        ASSERT_EQ (documents(), configured);

        showEditor();
        click (exportButton());

        EXPECT_TRUE (configured.getChildFile ("ORVELANDIS_Exports/ORVELANDIS_Em7.mid").existsAsFile());

        const auto calls = home.waitForOpenerCalls (1);
        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0], juce::StringArray (configured.getChildFile ("ORVELANDIS_Exports").getFullPathName()));

        // The sleep gives any command started by mistake time to create its marker file. Relative
        // touches would land in the working directory, which is home.folder, so that folder is
        // checked as well as the configured one.
        juce::Thread::sleep (200);
        EXPECT_FALSE (home.folder.getChildFile ("dollar-ran").exists());
        EXPECT_FALSE (home.folder.getChildFile ("backquote-ran").exists());
        EXPECT_FALSE (configured.getChildFile ("dollar-ran").exists());
    }

    //==============================================================================
    TEST_F (ExportTest, ClickOnAnotherDegreeSelectsItAndRefreshesBeforeTheClickReturns)
    {
        showEditor();
        scaleLabel().setText ("stale", juce::dontSendNotification);

        // Degree buttons count from 0 while chord ids count from 1, so button 2 selects id 3.
        click (degreeButton (2));

        // No message was dispatched since the click: the refresh ran inside it.
        EXPECT_EQ (chordBox().getSelectedId(), 3);
        // The expected text is built with the same helper functions the editor uses, so this
        // compares the label with what a refresh for the chosen chord would write.
        EXPECT_EQ (chordNotesLabel().getText(), getChordNotesText (getSeventhChord (getScaleNotes (4, 2), 2)));
        EXPECT_TRUE (scaleLabel().getText().startsWith ("Gamme : E"));
        // A plain click selects the degree but must not write any file.
        EXPECT_TRUE (midiFilesBelow (home.folder).isEmpty()) << "a click exports nothing";
    }

    TEST_F (ExportTest, ClickOnTheSelectedDegreeRefreshesNothing)
    {
        showEditor();
        scaleLabel().setText ("stale", juce::dontSendNotification);

        // Button 0 matches the selection the editor starts with, id 1, so the selection stays the
        // same and the label keeps "stale".
        click (degreeButton (0));

        EXPECT_EQ (chordBox().getSelectedId(), 1);
        EXPECT_EQ (scaleLabel().getText(), "stale");
    }

    TEST_F (ExportTest, DragOnADegreeExportsThatDegreeAndOffersItAsAnExternalDrag)
    {
        showEditor();
        // The assert confirms that no earlier drag still owns the XdndSelection, so the later
        // check really shows this drag.
        ASSERT_EQ (dragSelectionOwner(), (Window) None);

        press (degreeButton (4));
        // The 12-pixel move is past the drag threshold, so it exports degree 4 once and starts an
        // external drag without changing the selection.
        dragBy (12.0f, 0.0f);

        EXPECT_EQ (namesIn (exportsFolder()), juce::StringArray ("ORVELANDIS_Bm7b5.mid"));
        EXPECT_EQ (readBytes (exportsFolder().getChildFile ("ORVELANDIS_Bm7b5.mid")),
                   expectedFileBytes ({ 59, 62, 65, 69 }, wholeBarTicks));
        EXPECT_EQ (chordBox().getSelectedId(), 1) << "dragging selects nothing";
        // The drag must be owned by the editor's own native window. The handle is cast through an
        // integer of pointer size to compare it with an X Window id.
        EXPECT_EQ (dragSelectionOwner(), (Window) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle());
        EXPECT_EQ (numModalComponents(), 0);
    }

    TEST_F (ExportTest, DragOffersTheFileAsAWellFormedFileUri)
    {
        // A blank, "#" and "%" in the folder and a sharp in the chord name all need escaping.
        const auto configured = home.useConfiguredDocuments ("Mes documents #1 100%");
        showEditor();
        chooseChord (keyFSharp, ionien, 1, wholeBar);

        press (degreeButton (0));
        dragBy (0.0f, 10.0f);

        // The '#' in F#maj7 and the blank, '#' and '%' in the folder name all have to be
        // percent-encoded in the offered URI.
        const auto file = configured.getChildFile ("ORVELANDIS_Exports/ORVELANDIS_F#maj7.mid");
        ASSERT_TRUE (file.existsAsFile());

        const auto uriList = requestDraggedUriList();
        juce::StringArray uris;
        // text/uri-list separates entries with line breaks. Removing empty strings drops the blank
        // entry left after the final line break.
        uris.addLines (uriList);
        uris.removeEmptyStrings();

        ASSERT_EQ (uris.size(), 1) << uriList;
        // pathOfFileUri returns an empty string for any unescaped reserved character, so a badly
        // formed URI fails here rather than matching by accident.
        EXPECT_EQ (pathOfFileUri (uris[0]), file.getFullPathName()) << uris[0];
    }

    TEST_F (ExportTest, OnePressExportsOnceHoweverManyDragEventsFollow)
    {
        showEditor();

        press (degreeButton (0));

        // The 20 moves all come from one press. Only the first one past the threshold may export,
        // so exactly one file appears.
        for (int i = 0; i < 20; ++i)
            dragBy (3.0f, 1.0f);

        release();

        EXPECT_EQ (namesIn (exportsFolder()), juce::StringArray ("ORVELANDIS_Em7.mid"));

        // A new press starts a new drag and exports again, so the second file finds the plain name
        // taken and gets "(2)".
        press (degreeButton (0));
        dragBy (0.0f, 8.0f);
        dragBy (0.0f, 8.0f);
        release();

        EXPECT_EQ (namesIn (exportsFolder()), juce::StringArray ("ORVELANDIS_Em7(2).mid", "ORVELANDIS_Em7.mid"));
    }

    TEST_F (ExportTest, PressThatNeverPassesTheDragThresholdExportsNothing)
    {
        showEditor();

        // The moves add up to an offset of (2, 2), about 2.8 pixels from the press point.
        press (degreeButton (3));
        dragBy (1.0f, 0.0f);
        dragBy (0.0f, 1.0f);
        dragBy (1.0f, 1.0f);    // under 4 pixels from the press in all
        release();

        // No export folder is created at all, because the drag never started.
        EXPECT_FALSE (exportsFolder().exists());
        EXPECT_EQ (dragSelectionOwner(), (Window) None);
    }

    TEST_F (ExportTest, DragWhoseExportFailsStartsNoDragAndShowsNothingAndTheNextPressRetries)
    {
        showEditor();
        documents().createDirectory();
        const auto obstacle = exportsFolder();
        // A plain file at the export folder's path makes the export fail when the drag crosses its
        // threshold.
        obstacle.replaceWithText ("in the way");

        press (degreeButton (4));
        dragBy (10.0f, 0.0f);
        dragBy (10.0f, 0.0f);

        // A failed export during a drag starts no drag and shows no box. Unlike the export button,
        // it fails silently.
        EXPECT_EQ (dragSelectionOwner(), (Window) None);
        EXPECT_EQ (numModalComponents(), 0);
        EXPECT_TRUE (midiFilesBelow (home.folder).isEmpty());
        EXPECT_EQ (obstacle.loadFileAsString(), "in the way");

        // After the release the obstacle is removed. The next press must try the export again
        // instead of remembering the failure.
        release();
        obstacle.deleteFile();

        // Degree button 6 is the seventh degree of E Phrygian, Dm7, as in the override cases
        // above. Its drag must now succeed and own the XdndSelection.
        press (degreeButton (6));
        dragBy (10.0f, 0.0f);

        EXPECT_EQ (namesIn (exportsFolder()), juce::StringArray ("ORVELANDIS_Dm7.mid"));
        EXPECT_NE (dragSelectionOwner(), (Window) None);
    }
}

//==============================================================================
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // JUCE installs no X error handler outside a JUCEApplication, and Xlib's default one exits
    // on the harmless BadAtom that a window without a window manager can cause.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    // The initialiser lives until RUN_ALL_TESTS returns, so every test runs with JUCE's GUI and
    // message system set up, and JUCE shuts down only after the last test.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
