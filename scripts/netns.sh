#!/usr/bin/env bash
# Test networks of Linux network namespaces for the demo, benchmarks and manual checks.
# Nothing here touches the host's own network: every namespace, veth pair and bridge lives in
# namespaces made by this script, and both ends of every veth pair stay in them.
#
# Standard topology (the same as tests/common/TestNet.h):
#   wb  (workbench):   net1 198.18.1.1/24, net2 198.18.2.1/24
#   mod (module side): net1 198.18.1.2/24, net2 198.18.2.2/24
#   sw  (switch):      bridges br1 (subnet 198.18.1.0/24) and br2 (198.18.2.0/24)
# With --router (the same as TTestNet::AddRouter): a router namespace and a second network behind
# it that only a unicast reaches (broadcasts, directed ones included, are not forwarded):
#   rt  (router):      net1 198.18.1.254/24, far0 198.19.0.1/24, ip_forward=1,
#                      route 198.19.0.0/16 via 198.19.0.2
#   far (behind it):   net 198.19.0.2/24 (module addresses: "addrs" on net), default via 198.19.0.1
#   wb gets the route 198.19.0.0/16 via 198.18.1.254
# Names: vireo-<owner pid>-<owner start time>-sh-<name>; namespaces whose owner has ended are
# removed by "cleanup" (and by every "up"/"with", and by the C++ fixture of any test run).
#
# Usage:
#   netns.sh with [--subnets N] [--router] -- CMD [ARGS...]
#        build the network, run CMD with VIREO_NS_WB, VIREO_NS_MOD, VIREO_NS_SW, VIREO_NS_PREFIX
#        (and VIREO_NS_RT, VIREO_NS_FAR with --router) exported, then remove the network
#        whatever happens (trap); exits with CMD's status.
#   netns.sh up [--owner PID] [--subnets N] [--router]
#        build the network for process PID (default: the caller) and print the variables above as
#        shell assignments (eval "$(netns.sh up --owner $$)"); remove it with "down".
#   netns.sh add-host PREFIX NAME SUBNET HOST   another namespace PREFIX+NAME on subnet SUBNET
#                                               with address 198.18.SUBNET.HOST/24 (interface netSUBNET)
#   netns.sh addr NS IFACE CIDR                  one more address on an interface
#   netns.sh addrs NS IFACE FIRST COUNT          COUNT host addresses (/32) from FIRST on, skipping
#                                               those ending in .0 or .255 (as vireo-sim does)
#   netns.sh loss NS PROBABILITY                 drop incoming UDP at random inside NS (iptables)
#   netns.sh down PREFIX                         remove every namespace PREFIX*
#   netns.sh cleanup                             remove namespaces of ended owners
set -euo pipefail

die() { echo "netns.sh: $*" >&2; exit 2; }

start_time() { # start time of process $1 in clock ticks since boot, empty if gone
  [ -r "/proc/$1/stat" ] || return 0
  sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f20
}

require_root() {
  [ "$(id -u)" -eq 0 ] || die "cannot create network namespaces: not running as root"
}

ns_delete() { # stops what still runs inside, then removes the namespace
  local ns=$1 pid
  for pid in $(ip netns pids "$ns" 2>/dev/null); do
    [ "$pid" != "$$" ] && kill -9 "$pid" 2>/dev/null || true
  done
  ip netns delete "$ns" 2>/dev/null || true
}

cmd_down() {
  local prefix=${1:?prefix}
  case $prefix in vireo-*) ;; *) die "refusing to remove namespaces outside vireo-*";; esac
  local ns
  for ns in $(ip netns list | awk '{print $1}' | grep -F -- "$prefix" || true); do
    case $ns in "$prefix"*) ns_delete "$ns";; esac
  done
}

cmd_cleanup() {
  local ns rest pid start
  for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep '^vireo-' || true); do
    rest=${ns#vireo-}
    pid=${rest%%-*}; rest=${rest#*-}
    start=${rest%%-*}
    [[ $pid =~ ^[0-9]+$ ]] || continue
    if [ -n "$(start_time "$pid")" ] && [ "$(start_time "$pid")" = "$start" ]; then
      continue
    fi
    ns_delete "$ns"
  done
}

ip_n() { local ns=$1; shift; ip -n "$ns" "$@"; }

add_ns() {
  local ns=$1
  ip netns list | awk '{print $1}' | grep -qx -- "$ns" && return 0
  ip netns add "$ns" || die "cannot create network namespaces: ip netns add $ns failed"
  ip_n "$ns" link set lo up
}

next_port() { # a free port name in the switch namespace
  local sw=$1 i=1
  while ip_n "$sw" link show "p$i" >/dev/null 2>&1; do i=$((i + 1)); done
  echo "p$i"
}

cmd_add_host() {
  local prefix=${1:?prefix} name=${2:?name} subnet=${3:?subnet} host=${4:?host}
  [[ $subnet =~ ^[12]$ ]] || die "subnet must be 1 or 2"
  [[ $host =~ ^[0-9]+$ ]] && [ "$host" -ge 1 ] && [ "$host" -le 254 ] || die "host must be 1..254"
  local sw=${prefix}sw ns=${prefix}${name} port
  ip_n "$sw" link show "br$subnet" >/dev/null 2>&1 || die "subnet $subnet does not exist in $sw"
  add_ns "$ns"
  port=$(next_port "$sw")
  ip_n "$sw" link add "$port" type veth peer name "net$subnet" netns "$ns"
  ip_n "$sw" link set "$port" master "br$subnet" up
  ip_n "$ns" link set "net$subnet" up
  ip_n "$ns" addr add "198.18.$subnet.$host/24" dev "net$subnet"
}

add_router() { # the router namespace and the network behind it
  local prefix=$1
  cmd_add_host "$prefix" rt 1 254
  add_ns "${prefix}far"
  ip_n "${prefix}rt" link add far0 type veth peer name net netns "${prefix}far"
  ip_n "${prefix}rt" link set far0 up
  ip_n "${prefix}far" link set net up
  ip_n "${prefix}rt" addr add 198.19.0.1/24 dev far0
  ip_n "${prefix}far" addr add 198.19.0.2/24 dev net
  ip netns exec "${prefix}rt" sysctl -qw net.ipv4.ip_forward=1
  # far holds the module addresses itself: rt needs one neighbour entry, not one per address
  # searched (the neighbour table's bounds are the host's, not the namespace's).
  ip_n "${prefix}rt" route add 198.19.0.0/16 via 198.19.0.2
  ip_n "${prefix}wb" route add 198.19.0.0/16 via 198.18.1.254
  ip_n "${prefix}far" route add default via 198.19.0.1
}

build() { # build PREFIX SUBNETS ROUTER
  local prefix=$1 subnets=$2 router=${3:-0} k
  add_ns "${prefix}sw"
  for k in $(seq 1 "$subnets"); do
    ip_n "${prefix}sw" link add "br$k" type bridge
    ip_n "${prefix}sw" link set "br$k" up
  done
  for k in $(seq 1 "$subnets"); do
    cmd_add_host "$prefix" wb "$k" 1
    cmd_add_host "$prefix" mod "$k" 2
  done
  [ "$router" -eq 0 ] || add_router "$prefix"
}

print_vars() {
  local prefix=$1 router=${2:-0}
  echo "VIREO_NS_PREFIX=$prefix"
  echo "VIREO_NS_WB=${prefix}wb"
  echo "VIREO_NS_MOD=${prefix}mod"
  echo "VIREO_NS_SW=${prefix}sw"
  if [ "$router" -ne 0 ]; then
    echo "VIREO_NS_RT=${prefix}rt"
    echo "VIREO_NS_FAR=${prefix}far"
  fi
}

parse_common() { # sets owner, subnets and router from options; remaining args in REST
  owner=$PPID; subnets=2; router=0; REST=()
  while [ $# -gt 0 ]; do
    case $1 in
      --owner) owner=${2:?}; shift 2;;
      --subnets) subnets=${2:?}; shift 2;;
      --router) router=1; shift;;
      --) shift; REST=("$@"); return;;
      *) REST=("$@"); return;;
    esac
  done
}

cmd_up() {
  require_root
  parse_common "$@"
  [[ $subnets =~ ^[12]$ ]] || die "--subnets must be 1 or 2"
  local start; start=$(start_time "$owner")
  [ -n "$start" ] || die "owner process $owner does not exist"
  cmd_cleanup
  local prefix="vireo-$owner-$start-sh$RANDOM-"
  if ! (build "$prefix" "$subnets" "$router") >&2; then
    cmd_down "$prefix"
    die "building the test network failed"
  fi
  print_vars "$prefix" "$router"
}

cmd_with() {
  require_root
  parse_common "$@"
  [ ${#REST[@]} -gt 0 ] || die "with: no command given"
  local vars
  local routerOpt=()
  [ "$router" -eq 0 ] || routerOpt=(--router)
  vars=$(cmd_up --owner $$ --subnets "$subnets" "${routerOpt[@]}")
  eval "$vars"
  export VIREO_NS_PREFIX VIREO_NS_WB VIREO_NS_MOD VIREO_NS_SW
  [ "$router" -eq 0 ] || export VIREO_NS_RT VIREO_NS_FAR
  trap 'cmd_down "$VIREO_NS_PREFIX"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  local status=0
  "${REST[@]}" || status=$?
  exit $status
}

cmd_loss() {
  local ns=${1:?namespace} p=${2:?probability}
  case $ns in vireo-*) ;; *) die "only test namespaces (vireo-*)";; esac
  ip netns exec "$ns" iptables -A INPUT -p udp -m statistic --mode random --probability "$p" -j DROP
}

cmd_addr() {
  local ns=${1:?namespace} iface=${2:?interface} cidr=${3:?address}
  case $ns in vireo-*) ;; *) die "only test namespaces (vireo-*)";; esac
  ip_n "$ns" addr add "$cidr" dev "$iface"
}

cmd_addrs() {
  local ns=${1:?namespace} iface=${2:?interface} first=${3:?first address} count=${4:?count}
  case $ns in vireo-*) ;; *) die "only test namespaces (vireo-*)";; esac
  local IFS=. o1 o2 o3 o4 a i last batch
  read -r o1 o2 o3 o4 <<<"$first"
  a=$(((o1 << 24) + (o2 << 16) + (o3 << 8) + o4 - 1))
  batch=$(mktemp)
  for ((i = 0; i < count; )); do
    a=$((a + 1))
    last=$((a % 256))
    [ $last -eq 0 ] || [ $last -eq 255 ] && continue
    echo "addr add $((a >> 24 & 255)).$((a >> 16 & 255)).$((a >> 8 & 255)).$last/32 dev $iface" >>"$batch"
    i=$((i + 1))
  done
  ip -n "$ns" -batch "$batch" || { rm -f "$batch"; die "adding addresses to $ns failed"; }
  rm -f "$batch"
}

sub=${1:-}; [ $# -gt 0 ] && shift
case $sub in
  with) cmd_with "$@";;
  up) cmd_up "$@";;
  down) cmd_down "$@";;
  cleanup) cmd_cleanup;;
  add-host) cmd_add_host "$@";;
  addr) cmd_addr "$@";;
  addrs) cmd_addrs "$@";;
  loss) cmd_loss "$@";;
  *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2;;
esac
