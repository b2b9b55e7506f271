#!/usr/bin/env bash
# Runs the relay two players meet through: a stock NATS server (Debian's
# nats-server, installed when missing), games on its TCP port, pages on its
# WebSocket listener. It runs in the foreground until Ctrl-C.
#
#   scripts/relay.sh                 this machine only (127.0.0.1)
#   scripts/relay.sh --lan           every network interface: the LAN, or the
#                                    internet through a port forwarded to it
#   --port P / --websocket-port W    other ports than 4222 and 8080
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
host=127.0.0.1
port=4222
websocket_port=8080
usage="usage: scripts/relay.sh [--lan] [--port P] [--websocket-port W]"
while [ $# -gt 0 ]; do
  case $1 in
    --lan) host=0.0.0.0 ;;
    --port) port=${2:?$usage}; shift ;;
    --websocket-port) websocket_port=${2:?$usage}; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift
done
for number in "$port" "$websocket_port"; do
  [[ $number =~ ^[0-9]+$ ]] && [ "$number" -ge 1 ] && [ "$number" -le 65535 ] || { echo "$usage" >&2; exit 2; }
done

server=$(PATH=$PATH:/usr/sbin command -v nats-server || true)
if [ -z "$server" ]; then
  "$repo/scripts/setup.sh" nats-server
  server=/usr/sbin/nats-server
fi

folder=$(mktemp -d -t vantar-relay.XXXXXX)
trap 'rm -rf "$folder"' EXIT
# A match's messages are under 512 bytes: a small max_payload keeps anyone
# else's traffic small too. The WebSocket listener is plain ws:// (a page
# served over https needs wss://: put a TLS proxy in front, or give the
# listener a certificate, as the README says).
cat > "$folder/relay.conf" <<CONF
host: $host
port: $port
max_payload: 4096
max_connections: 1000
websocket {
  host: $host
  port: $websocket_port
  no_tls: true
}
CONF

if [ "$host" = 127.0.0.1 ]; then
  names=127.0.0.1
else
  names=$(hostname -I 2>/dev/null || true)
  [ -n "$names" ] || names=$(hostname)
fi
echo "relay: nats-server $("$server" --version | sed 's/.*v//') on $host, TCP $port, WebSocket $websocket_port"
for name in $names; do
  [[ $name == *:* ]] && name="[$name]"
  echo "relay: games: vantar --host --relay nats://$name:$port    pages: ?host&relay=ws://$name:$websocket_port"
done
echo "relay: Ctrl-C stops it"
# In the foreground, so that Ctrl-C (or the session's end) stops it; its
# log goes to the terminal.
"$server" -c "$folder/relay.conf" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -rf "$folder"' EXIT INT TERM
status=0
wait "$server_pid" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -lt 128 ]; then
  # Debian's package starts a server of its own on 127.0.0.1:4222.
  echo "relay: nats-server could not start (status $status); a port already taken? Debian's own" \
       "service takes 4222: 'sudo systemctl disable --now nats-server', or pick --port" >&2
fi
exit "$status"
