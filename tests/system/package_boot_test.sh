#!/bin/sh
# Boots a Debian 12 root with systemd-nspawn, installs the package there as
# a technician installs it on a box, and drives the unit under the real
# systemd:
#
#   tests/system/package_boot_test.sh PACKAGE TEMPLATE_ROOT
#
# PACKAGE is a package of this machine's architecture (scripts/package.sh);
# TEMPLATE_ROOT a Debian 12 root with systemd, procps and curl, which is
# copied and never changed. One is made, as root, with Debian's
# debootstrap (about 3 minutes, 330 MB):
#
#   debootstrap --variant=minbase \
#       --include=systemd,systemd-sysv,dbus,procps,curl,util-linux,ca-certificates \
#       bookworm ROOT http://deb.debian.org/debian
#
# The container is booted, as root, with
#
#   systemd-nspawn --quiet --register=no --private-network --keep-unit \
#       -D COPY -b
#
# (--private-network: the daemon's port 80 is the container's own loopback;
# --register=no and --keep-unit: no machined is needed on the host. The
# container's clock is the host's, which a test leaves alone: nspawn takes
# CAP_SYS_TIME away, so the clock service is checked by its answers, a
# refusal of a date that is none and a failure, not a success, of a setting
# the container may not make). Inside, a unit of the check
# runs at boot: the package is installed with dpkg under a policy-rc.d that
# forbids starting services (the unit is enabled and not started), then
# again without it (the unit is started), the service answers on port 80, `systemctl reload`
# rereads the configuration, a `kill -9` is followed by a restart,
# setDateTime.xml answers as it may without setting the clock, a firmware file is uploaded through
# firmware.upgrade (a stub firmware_update records that it ran), an
# upgrade restarts the service,
# `systemctl stop` stops it in order, `systemd-analyze security` rates the
# running unit, and a purge stops it and deletes the configuration but not
# the records; then the container powers off. Its journal's lines of the
# check and the daemon are printed.
#
# Opt-in (root, systemd-container, a root to boot): not a ctest entry.
set -u
PACKAGE=${1:?usage: tests/system/package_boot_test.sh PACKAGE TEMPLATE_ROOT}
TEMPLATE=${2:?usage: tests/system/package_boot_test.sh PACKAGE TEMPLATE_ROOT}
[ "$(id -u)" = 0 ] || { echo "FAIL: systemd-nspawn boots a container as root only"; exit 1; }
command -v systemd-nspawn >/dev/null 2>&1 || { echo "FAIL: systemd-nspawn is missing (systemd-container)"; exit 1; }
[ -x "$TEMPLATE/lib/systemd/systemd" ] || { echo "FAIL: $TEMPLATE holds no systemd"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-boot-test.XXXXXX")
NSPAWN_PID=
cleanup() {
    [ -n "$NSPAWN_PID" ] && kill -TERM "$NSPAWN_PID" 2>/dev/null && wait "$NSPAWN_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

ROOT=$WORK/root
cp -a "$TEMPLATE" "$ROOT" || { echo "FAIL: cannot copy $TEMPLATE"; exit 1; }
mkdir -p "$ROOT/root/check" "$ROOT/mnt/f2"
cp "$PACKAGE" "$ROOT/root/check/telvaro.deb"
# The box's firmware tool: a stub that records its arguments where the
# sandboxed service may write.
cat >"$ROOT/usr/bin/firmware_update" <<'STUB'
#!/bin/sh
mkdir -p /var/lib/firmware-stub && echo "$@" >/var/lib/firmware-stub/ran
STUB
chmod 0755 "$ROOT/usr/bin/firmware_update"

cat >"$ROOT/root/check/run.sh" <<'CHECK'
#!/bin/sh
# Runs inside the booted container; its result is the last line of
# /root/check/result, "PASS" or "FAIL: why".
exec >/root/check/result 2>&1
fail() {
    echo "FAIL: $*"
    journalctl -u telvaro --no-pager | tail -n 30
    systemctl poweroff --no-block
    exit 1
}
# wait_for SECONDS WHAT COMMAND...: until the command succeeds.
wait_for() {
    limit=$1
    what=$2
    shift 2
    deadline=$(($(date +%s) + limit))
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "$what: not within $limit s"
        sleep 0.2
    done
}
answers() {
    [ "$(curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$@")" = 200 ]
}
journal_has() {
    [ "$(journalctl -u telvaro -o cat --no-pager | grep -c "$1")" -ge "$2" ]
}
main_pid() {
    systemctl show -p MainPID --value telvaro
}
# A policy-rc.d that forbids starting services (an image build) is obeyed:
# the unit is enabled, not started.
printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d && chmod 0755 /usr/sbin/policy-rc.d
dpkg -i /root/check/telvaro.deb || fail "dpkg -i failed"
systemctl is-enabled telvaro || fail "the unit is not enabled"
systemctl is-active --quiet telvaro && fail "the unit was started against policy-rc.d"
echo "installed under a policy-rc.d that forbids starting: enabled, not started"
rm -f /usr/sbin/policy-rc.d
started=$(date +%s)
# Installed again without it, as an upgrade: the unit is (re)started.
dpkg -i /root/check/telvaro.deb || fail "dpkg -i failed"
wait_for 120 "the service on port 80" answers http://127.0.0.1/services/system/status.xml
echo "installed and answering on port 80 after $(($(date +%s) - started)) s"

# The engine user of the editing area, as the README sets it.
sed -i -e 's|<user></user>|<user>technician</user>|' \
    -e "s|<password></password>|<password>$(printf %s 'Box-secret-1' | base64)</password>|" /mnt/f1/engine.xml
systemctl reload telvaro || fail "systemctl reload failed"
wait_for 60 "the reload" journal_has "^Configuration reloaded: " 1
LOGIN="--digest -u technician:Box-secret-1"
[ "$(curl -s -o /dev/null -w '%{http_code}' http://127.0.0.1/services/files/cfg/default.xcfg)" = 401 ] ||
    fail "the editing area answers without the login after the reload"
echo "reloaded"

before=$(main_pid)
kill -9 "$before"
killed=$(date +%s)
restarted() {
    pid=$(main_pid)
    [ "$pid" != 0 ] && [ "$pid" != "$before" ] && systemctl is-active --quiet telvaro &&
        answers http://127.0.0.1/services/system/status.xml
}
wait_for 120 "the restart after kill -9" restarted
echo "restarted $(($(date +%s) - killed)) s after kill -9 (RestartSec=10)"

# The clock is the host's and stays as it is: a date that is none is
# refused, and a setting the container may not make (it has no
# CAP_SYS_TIME) is answered as a failure, never as a success.
got=$(curl -s -o /dev/null -w '%{http_code}' -X PUT $LOGIN "http://127.0.0.1/services/system/setDateTime.xml?dateTime=99999999999999")
[ "$got" = 400 ] || fail "setDateTime.xml of no date answered $got, not 400"
when=$(date -u +%d%m%Y%H%M%S)
got=$(curl -s -o /dev/null -w '%{http_code}' -X PUT $LOGIN "http://127.0.0.1/services/system/setDateTime.xml?dateTime=$when")
[ "$got" = 500 ] || fail "setDateTime.xml without the right to set the clock answered $got, not 500"
echo "setDateTime.xml refuses no date (400) and says it could not set the clock (500)"

head -c 4096 /dev/urandom >/root/check/firmware.tar
got=$(curl -s -o /dev/null -w '%{http_code}' $LOGIN -F f=@/root/check/firmware.tar \
    http://127.0.0.1/services/system/firmware.upgrade)
[ "$got" = 303 ] || fail "firmware.upgrade answered $got"
cmp -s /root/check/firmware.tar /mnt/f2/upgrade.tar || fail "the upload is not /mnt/f2/upgrade.tar"
wait_for 30 "the firmware tool" test -s /var/lib/firmware-stub/ran
[ "$(cat /var/lib/firmware-stub/ran)" = /mnt/f2/upgrade.tar ] || fail "the firmware tool got $(cat /var/lib/firmware-stub/ran)"
echo "a firmware file uploaded (303) and handed to firmware_update"

# An upgrade (the package installed over itself) restarts the service on
# the new files.
before=$(main_pid)
dpkg -i /root/check/telvaro.deb || fail "dpkg -i over the installed package failed"
wait_for 60 "the restart of the upgrade" restarted
echo "restarted by the upgrade"

systemd-analyze security telvaro.service --no-pager | tail -n 1
systemctl stop telvaro || fail "systemctl stop failed"
systemctl is-active --quiet telvaro && fail "the unit is still active"
journal_has "^Stopped; threads still running besides the main one: 0\$" 1 || fail "the daemon did not stop in order"
echo "stopped in order"
ls -l /mnt/f1 /mnt/f1/Cfg
mkdir -p /mnt/f1/Data/2026/12 && echo record >/mnt/f1/Data/2026/12/kept.std
systemctl start telvaro || fail "systemctl start failed"
dpkg --purge telvaro || fail "dpkg --purge failed"
systemctl is-active --quiet telvaro && fail "the unit runs after the purge"
[ "$(cd /mnt/f1 && find . ! -name . ! -path './Data*' | head -n 3)" = "" ] ||
    fail "the purge left $(cd /mnt/f1 && find . ! -name . ! -path './Data*')"
[ "$(cat /mnt/f1/Data/2026/12/kept.std)" = record ] || fail "the purge took the records"
echo "purged: the service stopped, the configuration gone, the records kept"
echo PASS
systemctl poweroff --no-block
CHECK
chmod 0755 "$ROOT/root/check/run.sh"
cat >"$ROOT/etc/systemd/system/telvaro-boot-check.service" <<'UNIT'
[Unit]
Description=The package's check on a booted box
After=multi-user.target
[Service]
Type=oneshot
ExecStart=/root/check/run.sh
[Install]
WantedBy=multi-user.target
UNIT
mkdir -p "$ROOT/etc/systemd/system/multi-user.target.wants"
ln -s /etc/systemd/system/telvaro-boot-check.service "$ROOT/etc/systemd/system/multi-user.target.wants/"

started=$(date +%s)
systemd-nspawn --quiet --register=no --private-network --keep-unit \
    -D "$ROOT" -b >"$WORK/console" 2>&1 </dev/null &
NSPAWN_PID=$!
deadline=$(($(date +%s) + 600))
while kill -0 "$NSPAWN_PID" 2>/dev/null; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
        echo "FAIL: the container did not power off within 600 s"
        tail -n 30 "$WORK/console"
        exit 1
    fi
    sleep 1
done
wait "$NSPAWN_PID"
NSPAWN_PID=
echo "booted, checked and powered off in $(($(date +%s) - started)) s"
[ -f "$ROOT/root/check/result" ] || {
    tail -n 30 "$WORK/console"
    echo "FAIL: the check did not run"
    exit 1
}
sed 's/^/  box: /' "$ROOT/root/check/result"
tail -n 1 "$ROOT/root/check/result" | grep -qx PASS || exit 1
echo "PASS: installed, started, reloaded, restarted after kill -9, clock left alone, firmware uploaded, stopped on a booted Debian 12"
