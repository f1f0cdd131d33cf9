// The "On this page" sidebar: a link to each section of the page (its h2
// and h3 headings), built here so that the site fetches no script from
// another host.
document.addEventListener("DOMContentLoaded", function () {
  document.querySelectorAll("nav#toc").forEach(function (nav) {
    var main = document.querySelector("main") || document.body;
    var list = document.createElement("ul");
    list.className = "nav nav-pills flex-column";
    main.querySelectorAll("h2, h3").forEach(function (h) {
      var section = h.closest("[id]");
      var id = h.id || (section && section !== main ? section.id : "");
      if (!id || h.closest("nav")) return;
      var item = document.createElement("li");
      item.className = "nav-item";
      var link = document.createElement("a");
      link.className = "nav-link";
      link.href = "#" + id;
      link.textContent = h.textContent.trim();
      if (h.tagName === "H3") link.style.paddingLeft = "1.5rem";
      item.appendChild(link);
      list.appendChild(item);
    });
    if (list.children.length) nav.appendChild(list);
  });
});
