# Share of a callgrind profile per object file (exclusive instruction counts):
# our code is the executable (and libm, which only our code calls much);
# '???' is llvmpipe's generated rasterizer code, swrast_dri.so the GL driver.
#   valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=cg.N \
#       te_scene_frames --profile N --frames 4
#   python3 object_share.py cg.N
import re, subprocess, sys, collections
out = subprocess.run(['callgrind_annotate', '--threshold=100', '--inclusive=no', sys.argv[1]],
                     capture_output=True, text=True).stdout
totals = collections.Counter()
grand = 0
for line in out.splitlines():
    m = re.match(r'\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)$', line)
    if not m: continue
    count = int(m.group(1).replace(',', ''))
    rest = m.group(2)
    if 'PROGRAM TOTALS' in rest:
        grand = count; continue
    o = re.search(r'\[([^\]]*)\]\s*$', rest)
    obj = o.group(1) if o else '?'
    totals[obj.split('/')[-1]] += count
print('total', grand)
for obj, count in totals.most_common(10):
    print(f'{100.0*count/grand:6.2f}%  {obj}')
