# Sourced by scripts/run-demo.sh from the repository's top folder: the demo's
# host root, which is kept from one run to the next.
#
# prepare_demo_root ROOT: copies each file of demo/ that ROOT does not hold
# (all of them the first time), so that a kept root keeps its records
# (mnt/f1/Data/) and its user's edits (a password changed in
# mnt/f1/Cfg/users.xcfg, a device added...) and still gets a file that a
# newer demo/ adds; the shared data below usr/share/telvaro/ (the browser
# client, the language tables) is copied whenever it differs. Then applies TELVARO_DEMO_ADDRESS and TELVARO_DEMO_PORT,
# when set, to the root's engine file, whatever address and port it named
# before. The root's usr/share/zoneinfo is a link to the host's zone files.
# Returns 1, saying why, when a value is not an IPv4 address or a
# port, or the root cannot be made.
#
# demo_running_pid ROOT: prints the pid that ROOT/telvaro.pid names and
# returns 0 when that process is alive (the daemon's own test with -p: the
# first line, a number above 0, a process that exists, of any user);
# returns 1, printing nothing, otherwise.
prepare_demo_root() {
    demo_root=$1
    if [ -n "${TELVARO_DEMO_ADDRESS:-}" ] && ! printf '%s\n' "$TELVARO_DEMO_ADDRESS" |
        grep -Eqx '[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}'; then
        echo "TELVARO_DEMO_ADDRESS=$TELVARO_DEMO_ADDRESS is not an IPv4 address (e.g. 0.0.0.0 or 127.0.0.1)" >&2
        return 1
    fi
    if [ -n "${TELVARO_DEMO_PORT:-}" ] && ! { printf '%s\n' "$TELVARO_DEMO_PORT" | grep -Eqx '[0-9]{1,5}' &&
        [ "$TELVARO_DEMO_PORT" -ge 1 ] && [ "$TELVARO_DEMO_PORT" -le 65535 ]; }; then
        echo "TELVARO_DEMO_PORT=$TELVARO_DEMO_PORT is not a port (1 to 65535)" >&2
        return 1
    fi
    mkdir -p "$demo_root" || return 1
    (cd demo && find . -type f) | while IFS= read -r demo_file; do
        # The shared data (the browser client, the language tables, the
        # driver descriptions) is the product's, not the user's: a kept
        # root gets the files of this demo/, so that it serves the client
        # of the repository.
        case "$demo_file" in
        ./usr/share/telvaro/*)
            cmp -s "demo/$demo_file" "$demo_root/$demo_file" && continue
            ;;
        *) [ -e "$demo_root/$demo_file" ] && continue ;;
        esac
        mkdir -p "$(dirname "$demo_root/$demo_file")" && cp -p "demo/$demo_file" "$demo_root/$demo_file" || exit 1
    done || return 1
    # The root reads the host's zone files, so that a zone set in the engine
    # file gives the real local time (without them the daemon runs in UTC
    # and says so).
    if [ -d /usr/share/zoneinfo ] && [ ! -e "$demo_root/usr/share/zoneinfo" ]; then
        mkdir -p "$demo_root/usr/share" && ln -sfn /usr/share/zoneinfo "$demo_root/usr/share/zoneinfo" || return 1
    fi
    demo_engine="$demo_root/mnt/f1/engine.xml"
    if [ -n "${TELVARO_DEMO_ADDRESS:-}" ]; then
        sed -i "s|<address>[^<]*</address>|<address>$TELVARO_DEMO_ADDRESS</address>|" "$demo_engine" || return 1
        grep -q "<address>$TELVARO_DEMO_ADDRESS</address>" "$demo_engine" || {
            echo "$demo_engine names no <address>: TELVARO_DEMO_ADDRESS is not applied" >&2
            return 1
        }
    fi
    if [ -n "${TELVARO_DEMO_PORT:-}" ]; then
        sed -i "s|<port>[^<]*</port>|<port>$TELVARO_DEMO_PORT</port>|" "$demo_engine" || return 1
        grep -q "<port>$TELVARO_DEMO_PORT</port>" "$demo_engine" || {
            echo "$demo_engine names no <port>: TELVARO_DEMO_PORT is not applied" >&2
            return 1
        }
    fi
}

demo_running_pid() {
    demo_pid=$(head -n 1 "$1/telvaro.pid" 2>/dev/null) || return 1
    case "$demo_pid" in
    '' | *[!0-9]*) return 1 ;;
    esac
    [ "$demo_pid" -gt 0 ] 2>/dev/null || return 1
    # kill -0 fails for another user's process too; /proc tells it lives.
    kill -0 "$demo_pid" 2>/dev/null || [ -d "/proc/$demo_pid" ] || return 1
    echo "$demo_pid"
}
