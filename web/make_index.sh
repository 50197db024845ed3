#!/usr/bin/env bash
# Writes DIR/index.html: a page linking every program page in DIR (each NAME.html beside its
# NAME.js), Varn first. Usage: make_index.sh DIR
set -euo pipefail
dir=$1
{
  cat <<'HEAD'
<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Korvex in the browser</title>
<style>body { font-family: sans-serif; margin: 2em; } li { margin: 0.3em 0; }</style></head>
<body>
<h1>Korvex in the browser</h1>
<ul>
HEAD
  [ -f "$dir/varn.js" ] && echo '<li><a href="varn.html">Varn</a>: four in a row for two players</li>'
  for page in "$dir"/*.html; do
    name=$(basename "$page" .html)
    case $name in index | varn) continue ;; esac
    [ -f "$dir/$name.js" ] && echo "<li><a href=\"$name.html\">${name#example_}</a></li>"
  done
  echo '</ul>'
  echo '</body>'
  echo '</html>'
} >"$dir/index.html.new"
mv "$dir/index.html.new" "$dir/index.html"
