#!/usr/bin/env bash
# with-site.sh [SITE-OPTION... --] COMMAND...
# Starts the test site on free loopback ports, runs COMMAND with the site's
# address in its environment, then stops the site (by its process id).
#   TUVALEN_TEST_SITE_HTTPS   127.0.0.1:PORT of the HTTPS pages
#   TUVALEN_TEST_SITE_HTTP    127.0.0.1:PORT of the plain-HTTP archives
#   TUVALEN_TEST_SITE_SILENT  127.0.0.1:PORT of the server that never answers
# The site serves 288 catalogue pages of 40 packs; options before a "--" go
# to tools/site/site.py after those and so win (--pages N, --page-bytes N,
# ...).
set -u
here=$(cd "$(dirname "$0")" && pwd)
site_options=()
case ${1:-} in
  --*)
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
      site_options+=("$1")
      shift
    done
    shift  # the "--"
    ;;
esac
work=$(mktemp -d /tmp/tuvalen-site.XXXXXX)
python3 "$here/site/site.py" --port 0 --http-port 0 --ready-file "$work/ready.json" \
  --cert-dir "$work" --pages 288 --packs 40 "${site_options[@]}" >"$work/site.out" 2>&1 &
site_pid=$!
cleanup() { kill "$site_pid" 2>/dev/null; wait "$site_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -f "$work/ready.json" ] && break
  sleep 0.1
done
if [ ! -f "$work/ready.json" ]; then
  echo "test site did not start:" >&2
  cat "$work/site.out" >&2
  exit 1
fi
read -r https_port http_port silent_port < <(python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r["https_port"], r["http_port"], r["silent_port"])' "$work/ready.json")
export TUVALEN_TEST_SITE_HTTPS=127.0.0.1:$https_port
export TUVALEN_TEST_SITE_HTTP=127.0.0.1:$http_port
export TUVALEN_TEST_SITE_SILENT=127.0.0.1:$silent_port
"$@"
