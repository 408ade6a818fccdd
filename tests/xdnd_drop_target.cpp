// A minimal X drag-and-drop (XDND) drop target for the end-to-end tests: a window that accepts
// text/uri-list drops and appends what each drop delivered to a file.
//
//     xdnd_drop_target X Y WIDTH HEIGHT OUTPUT_FILE
//
// It prints "ready" once its window is on screen, then runs until it is killed. For each drop it
// appends to OUTPUT_FILE the action the source asked for and the data it sent:
//
//     action=XdndActionCopy
//     uri-list=file:///...
//     end-of-drop

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    // Written into the window's XdndAware property, which announces the window as a drop target
    // for this protocol version.
    constexpr long xdndVersion = 5;

    struct Atoms
    {
        // Every atom is interned once at startup; with only_if_exists set to False, XInternAtom
        // creates any name the server does not know yet.
        explicit Atoms (Display* display)
            : aware (intern (display, "XdndAware")),
              enter (intern (display, "XdndEnter")),
              position (intern (display, "XdndPosition")),
              status (intern (display, "XdndStatus")),
              leave (intern (display, "XdndLeave")),
              drop (intern (display, "XdndDrop")),
              finished (intern (display, "XdndFinished")),
              selection (intern (display, "XdndSelection")),
              typeList (intern (display, "XdndTypeList")),
              actionCopy (intern (display, "XdndActionCopy")),
              uriList (intern (display, "text/uri-list")),
              dropProperty (intern (display, "XDND_DROP_TARGET_DATA"))
        {
        }

        static Atom intern (Display* display, const char* name)   { return XInternAtom (display, name, False); }

        const Atom aware, enter, position, status, leave, drop, finished, selection, typeList,
                   actionCopy, uriList, dropProperty;
    };

    std::string atomName (Display* display, Atom atom)
    {
        // None has no name on the server, so it is spelled out here; this covers a drop that
        // arrives before any position message has set an action.
        if (atom == None)
            return "None";

        auto* name = XGetAtomName (display, atom);
        std::string result (name != nullptr ? name : "?");
        XFree (name);
        return result;
    }

    /** The types a source offers: in the XdndEnter message, or in its XdndTypeList when it has more. */
    std::vector<Atom> offeredTypes (Display* display, const Atoms& atoms, const XClientMessageEvent& enter)
    {
        std::vector<Atom> types;
        const auto source = (Window) enter.data.l[0];

        // Bit 0 of the second long means the source offers more than three types. The full list is
        // then read from the source window's XdndTypeList property, up to 1024 atoms.
        if ((enter.data.l[1] & 1) != 0)
        {
            Atom type = None;
            int format = 0;
            unsigned long numItems = 0, bytesLeft = 0;
            unsigned char* data = nullptr;

            if (XGetWindowProperty (display, source, atoms.typeList, 0, 1024, False, XA_ATOM, &type, &format,
                                    &numItems, &bytesLeft, &data) == Success && data != nullptr)
            {
                const auto* list = reinterpret_cast<const Atom*> (data);
                types.assign (list, list + numItems);
                XFree (data);
            }
        }

        // The message's three type slots are added too, skipping empty ones. A type may then
        // appear twice, which does not matter to the membership test in main.
        for (int i = 2; i < 5; ++i)
            if (enter.data.l[i] != None)
                types.push_back ((Atom) enter.data.l[i]);

        return types;
    }

    void sendClientMessage (Display* display, Window to, Atom type, const std::vector<long>& values)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = to;
        event.xclient.message_type = type;
        event.xclient.format = 32;

        // At most five longs fit in a 32-bit client message, so extra values are dropped and
        // missing ones stay 0.
        for (size_t i = 0; i < values.size() && i < 5; ++i)
            event.xclient.data.l[i] = values[i];

        XSendEvent (display, to, False, NoEventMask, &event);
        // Flushing sends the message at once; otherwise Xlib could hold it in its buffer while
        // main blocks in XNextEvent.
        XFlush (display);
    }
}

int main (int argc, char* argv[])
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: xdnd_drop_target X Y WIDTH HEIGHT OUTPUT_FILE\n");
        return 2;
    }

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "xdnd_drop_target: cannot open the X display\n");
        return 1;
    }

    // Without a window manager some requests fail harmlessly; Xlib's default handler would exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    const Atoms atoms (display);

    // Override-redirect keeps the window exactly where it is asked to be, with or without a
    // window manager.
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x406080;
    attributes.event_mask = StructureNotifyMask;

    // Position and size come from the command line through atoi, which yields 0 for non-numeric
    // text.
    const auto window = XCreateWindow (display, DefaultRootWindow (display),
                                       std::atoi (argv[1]), std::atoi (argv[2]),
                                       (unsigned) std::atoi (argv[3]), (unsigned) std::atoi (argv[4]), 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);

    // Format 32 with one item stores the single long xdndVersion.
    XChangeProperty (display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&xdndVersion), 1);
    XStoreName (display, window, "xdnd_drop_target");
    XMapRaised (display, window);

    // StructureNotifyMask makes the server report MapNotify, and the loop syncs until it arrives,
    // so "ready" is printed only once the window is mapped.
    for (XEvent event; ! XCheckTypedWindowEvent (display, window, MapNotify, &event);)
        XSync (display, False);

    std::printf ("ready\n");
    std::fflush (stdout);

    const char* const outputPath = argv[5];
    Window source = None;
    bool offersUriList = false;
    Atom requestedAction = None;

    // The loop never ends; the process is stopped from outside.
    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == ClientMessage)
        {
            const auto& message = event.xclient;

            // Each XdndEnter starts a new drag: its source replaces the previous one, and the
            // uri-list flag is worked out again from the offered types.
            if (message.message_type == atoms.enter)
            {
                source = (Window) message.data.l[0];
                offersUriList = false;

                for (const auto type : offeredTypes (display, atoms, message))
                    offersUriList = offersUriList || type == atoms.uriList;
            }
            else if (message.message_type == atoms.position && (Window) message.data.l[0] == source)
            {
                // Accept a copy of a file list; anything else is refused.
                requestedAction = (Atom) message.data.l[4];
                // A drag is accepted only when the source offers text/uri-list and asks for a
                // copy. A move request, for example, gets 0 in the accept bit and no action.
                const auto accept = offersUriList && requestedAction == atoms.actionCopy;
                sendClientMessage (display, source, atoms.status,
                                   { (long) window, accept ? 1L : 0L, 0L, 0L, accept ? (long) atoms.actionCopy : 0L });
            }
            else if (message.message_type == atoms.leave)
            {
                // Clearing the source means later position and drop messages from it are ignored
                // until the next enter.
                source = None;
            }
            else if (message.message_type == atoms.drop && (Window) message.data.l[0] == source)
            {
                // Asks the selection owner for the data as text/uri-list, to be stored in
                // dropProperty on this window, using the drop's timestamp; the answer arrives
                // later as SelectionNotify.
                XConvertSelection (display, atoms.selection, atoms.uriList, atoms.dropProperty, window,
                                   (Time) message.data.l[2]);
                XFlush (display);
            }
        }
        else if (event.type == SelectionNotify && event.xselection.requestor == window)
        {
            std::string data;

            // A property of None means the conversion was refused, so the drop is recorded with
            // empty data.
            if (event.xselection.property != None)
            {
                Atom type = None;
                int format = 0;
                unsigned long numItems = 0, bytesLeft = 0;
                unsigned char* bytes = nullptr;

                // Reads up to 1 << 20 32-bit units, which is 4 MiB, and deletes the property after
                // reading it.
                if (XGetWindowProperty (display, window, atoms.dropProperty, 0, 1 << 20, True, AnyPropertyType,
                                        &type, &format, &numItems, &bytesLeft, &bytes) == Success
                    && bytes != nullptr)
                {
                    // The byte count is the number of items times the bits per item divided by 8,
                    // so 40 items of format 8 give 40 bytes.
                    data.assign (reinterpret_cast<const char*> (bytes), numItems * (size_t) format / 8);
                    XFree (bytes);
                }
            }

            // The file is opened in append mode for each drop and closed at once, so each record
            // is written out before XdndFinished is sent.
            if (auto* output = std::fopen (outputPath, "a"))
            {
                std::fprintf (output, "action=%s\nuri-list=%s\nend-of-drop\n",
                              atomName (display, requestedAction).c_str(), data.c_str());
                std::fclose (output);
            }

            // The second long reports success only when data arrived, with copy as the action
            // performed; the source is then cleared for the next drag.
            sendClientMessage (display, source, atoms.finished,
                               { (long) window, data.empty() ? 0L : 1L, data.empty() ? 0L : (long) atoms.actionCopy });
            source = None;
        }
    }
}
